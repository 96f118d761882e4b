// An import from the page: a JSON archive beside the program is analysed,
// the report's pattern is handed back to the import, and the imported
// entries are read from the diary. Every step's answer goes into the window
// title; "q" ends the program.
walkTag = 'e2e:import:';

function walk() {
  var folder = App_GetExePath();
  var diary = folder + 'diary.db';
  var key = btoa('import pass');
  var schema = diaryTables();
  note('create', App_SQLCreate(diary, key, schema, true, 1000));
  var picked = folder + 'archive/';
  App_BeginImportAnalysis(picked, 'json', 2024, 1, 1, 102400, 30720, 100, false);
  whenPopped(function (analysis) {
    var report = JSON.parse(analysis.jsonText);
    note('analysed', [analysis.type, report.type, report.entities.length]);
    App_BeginImportExecute('me', diary, picked, 'json', '{"from":"e2e"}', 2024, 1, 1, 'json',
                           report.inf, null, false, 'png', '', false);
    whenPopped(function (result) {
      // Titles fold runs of blanks: the count line goes with "_" for each.
      note('imported', [result.type, result.error, result.text.slice(-28).replace(/ /g, '_')]);
      var rows = App_SQLGetData(diary, [
        "SELECT group_concat(date || '|' || text || '|' || image_count || '|' || " +
        "ifnull(html LIKE '%' || json_extract(image, '$[0].guid') || '%', '-'), ';') AS x " +
        "FROM " +
        "(SELECT * FROM logs ORDER BY date)",
        "SELECT COUNT(*) || '|' || SUM(referred) AS x FROM files"]);
      note('entries', rows[0].x);
      note('files', rows[1].x);
      note('end', App_SQLClose(diary));
      finish();
    });
  });
}

window.startup = function () {
  showAndQuitOnQ();
  walk();
};
