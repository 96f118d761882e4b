// A search from the page: an encrypted diary is created, entries are written,
// a search with REGEXP finds them and the hits are popped. Every step's answer
// goes into the window title; "q" ends the program.
walkTag = 'e2e:search:';

function walk() {
  var diary = App_GetExePath() + 'diary.db';
  var key = btoa('search pass');
  var schema = diaryTables();
  note('create', App_SQLCreate(diary, key, schema, true, 1000));
  var entries = [
    ['2024-06-03 07:30:00', 'e3', '朝の散歩 in the park'],
    ['2024-06-01 19:00:00', 'e1', 'Walked to the 駅 after work'],
    ['2024-06-02 12:00:00', 'e2', '雨で一日中家にいた'],
    ['2024-06-01 08:00:00', 'e0', 'a walk before breakfast']
  ];
  var written = entries.map(function (e) {
    return App_SQLWriteArticle(diary, {date: e[0], modified: e[0], guid: e[1], user: 'me',
                                       text: e[2], html: '<p>' + e[2] + '</p>', color: '#808080'},
                               '', [], []);
  });
  note('written', written);
  var sources = [{file: diary, cipher: key, userName: 'me'}];
  note('begin', App_BeginSearch(sources,
      "SELECT date, guid, user FROM logs WHERE REGEXP('[Ww]alk|散歩', text)", false));
  whenPopped(function (result) {
    note('type', result.type);
    note('days', result.rowCount);
    note('hits', result.searchResult.map(function (hit) {
      return hit.guid + '@' + hit.date + '@' + hit.userName;
    }));
    App_BeginSearch(sources, "SELECT date, guid, user FROM logs WHERE text REGEXP '^WALKED'", true);
    whenPopped(function (second) {
      note('none', second.searchResult.length);
      note('end', App_SQLClose(diary));
      finish();
    });
  });
}

window.startup = function () {
  showAndQuitOnQ();
  walk();
};
