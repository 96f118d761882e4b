// A text diary from the page: a folder beside the program holding a diary
// file and the picture it mentions is analysed, imported with the heading
// form the analysis found, read back, and the import removed again with
// App_BeginDeleteImport. Every step's answer goes into the window title;
// "q" ends the program.
walkTag = 'e2e:import-text:';

function counts(diary) {
  return App_SQLGetData(diary, [
    "SELECT (SELECT COUNT(*) FROM logs) || '|' || (SELECT COUNT(*) FROM files) AS x"])[0].x;
}

function walk() {
  var folder = App_GetExePath();
  var diary = folder + 'diary.db';
  var key = btoa('import pass');
  var importValue = '{"from":"e2e-text"}';
  var schema = diaryTables();
  note('create', App_SQLCreate(diary, key, schema, true, 1000));
  // An entry of the user's own stays through the removal.
  App_SQLExeStatement(diary, [{statement:
      "INSERT INTO logs(date, guid, text, html) VALUES('2023-01-01 00:00:00', 'own', 'mine', 'mine')"
  }], true);
  var picked = folder + 'textdiary/';
  App_BeginImportAnalysis(picked, 'txt', 2024, 1, 1, 102400, 30720, 100, false);
  whenPopped(function (analysis) {
    var report = JSON.parse(analysis.jsonText);
    note('analysed', [analysis.type, report.type, report.attach.bestLeft, report.attach.bestRight]);
    App_BeginImportExecute('me', diary, picked, 'txt', importValue, 2024, 1, 1, 'text',
                           report.inf, report.appears, false, 'jpg;png', '', false);
    whenPopped(function (result) {
      // Titles fold runs of blanks: the count line goes with "_" for each.
      note('imported', [result.type, result.error, result.text.slice(-28).replace(/ /g, '_')]);
      var rows = App_SQLGetData(diary, [
        "SELECT group_concat(date || '|' || text || '|' || image_count || '|' || " +
        "ifnull(html LIKE '%<img src=\"\"%data-guid=\"' || json_extract(image, '$[0].guid') || " +
        "'\">%', '-'), ';') AS x FROM (SELECT * FROM logs WHERE import IS NOT NULL ORDER BY date)",
        "SELECT COUNT(*) || '|' || SUM(referred) AS x FROM files"]);
      note('entries', rows[0].x);
      note('files', rows[1].x);
      App_BeginDeleteImport(diary, importValue, false);
      // The last line stays readable until the result is popped.
      var deadline = Date.now() + 20000;
      while (App_GetDeleteImportOutputText() !== '${Complete}' && Date.now() < deadline) {}
      note('line', App_GetDeleteImportOutputText());
      whenPopped(function (removal) {
        note('removed', [removal.type, removal.error, App_GetDeleteImportOutputText()]);
        note('left', counts(diary));
        note('end', App_SQLClose(diary));
        finish();
      });
    });
  });
}

window.startup = function () {
  showAndQuitOnQ();
  walk();
};
