// A first page of one's own: it opens an encrypted diary beside the program
// (making it the first time), writes an entry, reads the entries back at once
// and through a task, and shows what it did both in the window and in
// page.log beside the program. The README walks through it.
(function () {
  'use strict';

  var folder = App_GetExePath();  // the program's folder, ending in "/"
  var diary = folder + 'first-diary.db';
  var password = 'secret';
  var lines = [];

  // Console messages go nowhere: the page shows what it did, and keeps it in
  // a file that can be read after a run without a screen.
  function say(text) {
    lines.push(text);
    var line = document.createElement('div');
    line.textContent = text;
    document.body.appendChild(line);
    App_SaveText(folder + 'page.log', lines.join('\n') + '\n', false);
  }

  // Script errors go nowhere either, unless the page catches them.
  window.onerror = function (message, source, line) {
    say('error: ' + message + ' (line ' + line + ')');
  };

  // The program tells the page of window and input events by calling these
  // (docs/app-functions.md lists them); calling one the page lacks is a
  // script error. This page needs none of them.
  ['onAppChangePosition', 'onAppBeforeSize', 'onAppGotFocus', 'onAppLostFocus', 'onAppKillFocus',
   'onAppHookKeyboard', 'onAppHookMouse', 'onAppInputGamepad', 'onAppPreventCapture',
   'onAppDisplayChanged', 'onAppDpiChanged'].forEach(function (name) {
    window[name] = function () {};
  });

  function openOrCreate() {
    // Opening and creating take the password as App_GetCipher gives it.
    var cipher = App_GetCipher(password);
    if (App_SQLOpen(diary, cipher, false, 5000)) return true;
    // A new diary: the page makes its tables, and the settings row without
    // which App_SQLIsRightPassword says no even to the right password.
    return App_SQLCreate(diary, cipher, [
      {statement: 'CREATE TABLE logs(date TEXT, modified TEXT, guid TEXT, user TEXT, import JSON, ' +
                  'color TEXT, html TEXT, text TEXT, svg TEXT, image TEXT, image_count INTEGER, ' +
                  'attach TEXT, attach_count INTEGER, property JSON);'},
      {statement: 'CREATE TABLE files(guid TEXT, type TEXT, size INTEGER, hash TEXT, ' +
                  'referred INTEGER, blob BLOB);'},
      {statement: 'CREATE TABLE settings(version TEXT, settings_json TEXT);'},
      {statement: 'INSERT INTO settings(version, settings_json) VALUES(?, ?);', data: ['1', '{}']}
    ], true, 5000);
  }

  function twoDigits(number) {
    return (number < 10 ? '0' : '') + number;
  }

  window.startup = function () {
    document.title = 'A first page';
    // The window stays hidden, and transparent, until the page shows it.
    App_SetWindowAlpha(255);
    App_SetWindowVisible(true);

    say('diary open: ' + openOrCreate());
    // The password test takes the password itself.
    say('right password: ' + App_SQLIsRightPassword(diary, password));

    var now = new Date();
    var year = now.getFullYear(), month = now.getMonth() + 1, day = now.getDate();
    var date = year + '-' + twoDigits(month) + '-' + twoDigits(day) + ' ' +
               twoDigits(now.getHours()) + ':' + twoDigits(now.getMinutes()) + ':' +
               twoDigits(now.getSeconds());
    // A new entry (an empty guid argument), its columns by name.
    say('entry written: ' + App_SQLWriteArticle(diary, {
      date: date, modified: date, guid: App_CreateGUID(), user: 'me',
      text: 'A first entry', html: '<p>A first entry</p>'
    }, '', [], []));
    var rows = App_SQLSelect(diary, 'SELECT date, text FROM logs ORDER BY date');
    var last = rows[rows.length - 1];
    say('entries: ' + rows.length + '; the last: ' + last.date + ' ' + last.text);

    // Longer work runs as a task; its result is taken with App_PopTask,
    // which answers null until a task has finished.
    App_BeginLoadLog(year, month, day, diary, '', 'today', 'first-page', false);
    var poll = setInterval(function () {
      var result = App_PopTask();
      if (result === null) return;
      clearInterval(poll);
      say('task ' + result.type + ' "' + result.tag + '": ' + result.json.length +
          ' entries today, error ' + result.error);
    }, 50);
  };

  // The window's close button and Alt+F4 ask the page: without this the
  // window cannot be closed.
  window.onAppClose = function () {
    App_ExitThread();
    App_SQLClose(diary);
    App_Close();
  };
})();
