// A second page: it brings two diaries kept elsewhere into an encrypted
// diary (a folder of text files and an export in JSON), exports the diary
// as text and as JSON, searches it three ways and looks at its words. Each
// step's answer goes into the window and into page.log beside the program;
// the README's "A second page" says what to look for.
//
// Everything it makes lies in the folder second-page/ beside the program.
// It starts afresh on every run (the diary emptied, earlier exports
// removed), so that its log reads the same each time.
(function () {
  'use strict';

  var exe = App_GetExePath();  // the program's folder, ending in "/"
  var home = exe + 'second-page/';
  var diary = home + 'diary.db';
  var password = 'secret';
  var cipher = App_GetCipher(password);
  var exports = home + 'export';  // no "/" at the end: the export adds its own
  var lines = [];

  function say(text) {
    lines.push(text);
    var line = document.createElement('div');
    line.textContent = text;
    document.body.appendChild(line);
    App_SaveText(exe + 'page.log', lines.join('\n') + '\n', false);
  }

  // An error nobody catches reaches window.onerror only as "Script error."
  // without a line. Caught, it tells its message, and its line in this file.
  window.onerror = function (message) {
    say('error: ' + message);
  };
  function attempt(step) {
    try {
      step();
    } catch (e) {
      say('error: ' + e.message + ' (line ' + e.line + ')');
    }
  }

  ['onAppChangePosition', 'onAppBeforeSize', 'onAppGotFocus', 'onAppLostFocus', 'onAppKillFocus',
   'onAppHookKeyboard', 'onAppHookMouse', 'onAppInputGamepad', 'onAppPreventCapture',
   'onAppDisplayChanged', 'onAppDpiChanged'].forEach(function (name) {
    window[name] = function () {};
  });

  // Task reports hold ${...} words for the page to put in its own language.
  var words = {Importing: 'importing', Exporting: 'exporting', Complete: 'complete',
               Succeed: 'succeeded', Fail: 'failed', Exclude: 'left out'};
  function fillIn(report) {
    return report.replace(/\$\{(\w+)\}/g, function (whole, name) {
      return words[name] || name;
    });
  }
  // The last line of a report: the counts.
  function counts(report) {
    var filled = fillIn(report).trim().split('\n');
    return filled[filled.length - 1].replace(/\s+/g, ' ').trim();
  }

  // Starts a task, then hands its result to `then`. App_PopTask answers null
  // until a task has finished; the page runs one task at a time, so the
  // result popped is the one it waits for.
  function runTask(start, then) {
    start();
    var poll = setInterval(function () {
      var result = App_PopTask();
      if (result === null) return;
      clearInterval(poll);
      if (result.error !== 0) say('task ' + result.type + ' ended with error ' + result.error);
      attempt(function () { then(result); });
    }, 50);
  }

  // Runs the steps one after the other: each gets the function that starts
  // the next.
  function inTurn(steps) {
    var index = 0;
    (function next() {
      if (index < steps.length) attempt(function () { steps[index++](next); });
    })();
  }

  // The diary is opened, or made the first time, and emptied: each run
  // imports into an empty diary.
  function openEmptyDiary() {
    var open = App_SQLOpen(diary, cipher, false, 5000) || makeDiary();
    return open && App_SQLExeStatement(diary, [{statement: 'DELETE FROM logs;'},
                                               {statement: 'DELETE FROM files;'}], true);
  }

  function makeDiary() {
    // Making a diary makes no folders.
    App_CreateFolder(home);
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

  // The import reads files on disk, not in the page archive: the sample
  // diaries that came in the archive are copied out of it first.
  var samples = ['sources/text-diary/may-2024.txt', 'sources/json-export/old-diary.json'];
  function copySources() {
    return samples.every(function (name) {
      return App_CopyFromFileOrArchive(exe + 'velmora-source.dat', name, App_GetGlobalCipher(),
                                       '', home + name, false) === 0;
    });
  }

  // An import is two tasks. The analysis (type 20) reads the files and
  // answers a report (result.jsonText); the import (type 21) takes back the
  // report's "inf" (the date pattern of the file names) and "appears" (how
  // a text diary marks its entries' headings, dates and times; a JSON
  // report has none, and undefined is what the import then wants).
  function importDiary(name, folder, extension, kind, done) {
    var now = new Date();
    // The date that entries without a date of their own get.
    var year = now.getFullYear(), month = now.getMonth() + 1, day = now.getDate();
    runTask(function () {
      // Files of `folder` ending in "." + extension (several: joined by ";");
      // read at most 102400 bytes of a single file, 30720 of each of
      // several; list up to 100 lines of each in the report.
      App_BeginImportAnalysis(folder, extension, year, month, day, 102400, 30720, 100, false);
    }, function (analysis) {
      var report = JSON.parse(analysis.jsonText);
      say(name + ' analysed: a ' + report.type + ' diary in ' + report.entities.length +
          ' file(s)');
      runTask(function () {
        App_BeginImportExecute(
            'me',                          // the user the entries get
            diary,                         // an open diary
            folder,                        // what was analysed
            extension,                     // the extensions of the diary files
            '{"from":"' + name + '"}',     // kept in each entry's import column
            year, month, day,
            kind,                          // "text" or "json"
            report.inf, report.appears,    // from the analysis
            false,                         // true: a date such as 05/03 is day/month
            'jpg;png',                     // pictures an entry may name
            '',                            // no keyword colours (a JSON file)
            false);                        // queued after other tasks
      }, function (result) {
        // The report is the result's text; App_GetImportOutputText reads it
        // only while the import runs.
        say(name + ' imported: ' + counts(result.text));
        done();
      });
    });
  }

  function listEntries() {
    var rows = App_SQLSelect(diary, 'SELECT date, text FROM logs ORDER BY date');
    say('entries: ' + rows.length + ': ' + rows.map(function (row) {
      return row.date;
    }).join(', '));
  }

  // An export (task type 23) into the export folder, here in one file,
  // "velmora <date and time>.txt" (or .json). From and to compare as text
  // with the entries' dates ("YYYY-MM-DD HH:MM:SS"): to '2024-05-02' would
  // leave out that day. The two lists are words an entry must hold (any of
  // them) and words it must not.
  function exportAs(format, from, to, done) {
    var before = App_EnumFileName(exports) || [];
    runTask(function () {
      App_BeginExport(diary, exports, format, from, to, [], [], true /* one file */, false);
    }, function (result) {
      var made = (App_EnumFileName(exports) || []).filter(function (file) {
        return before.indexOf(file) < 0;
      });
      var text = made.length === 1 ? App_LoadText(exports + '/' + made[0]) : '';
      var entries = format === 'json' ? JSON.parse(text).length
                                      : (text.match(/^--- /mg) || []).length;
      say('exported as ' + format + ': ' + made.join(', ') + ' with ' + entries + ' entries; ' +
          counts(result.text));
      done();
    });
  }

  function dates(sql) {
    return App_SQLSelect(diary, sql).map(function (row) { return row.date; });
  }

  function searchWithSql() {
    // REGEXP is POSIX extended and minds case; regexpi(pattern, text) does not.
    say("text REGEXP '散歩': " + dates("SELECT date FROM logs WHERE text REGEXP '散歩' ORDER BY date"));
    say("text REGEXP 'RIVER': " + dates("SELECT date FROM logs WHERE text REGEXP 'RIVER'").length);
    say("regexpi('RIVER', text): " +
        dates("SELECT date FROM logs WHERE regexpi('RIVER', text) ORDER BY date"));
  }

  // The search task (type 9) runs the statement on each diary of the list,
  // which must be open in the page.
  function searchTask(done) {
    var list = [{file: diary, cipher: cipher, userName: 'me'}];
    runTask(function () {
      App_BeginSearch(list, "SELECT date, guid, user FROM logs WHERE text REGEXP 'book|tomato'",
                      false);
    }, function (result) {
      // Each hit: {date, guid, userName}.
      var hits = result.searchResult.map(function (hit) { return hit.date; }).sort();
      say("App_BeginSearch 'book|tomato': " + hits.length + ' hits: ' + hits.join(', '));
      done();
    });
  }

  // The word functions read the MeCab dictionary in the program's folder.
  function wordsOfEntries() {
    var texts = App_SQLSelect(diary, 'SELECT text FROM logs').map(function (row) {
      return row.text;
    });
    var nouns = App_GetNounAndAppearCount(texts.join('\n'), exe);
    nouns.sort(function (a, b) { return b.count - a.count; });
    say('nouns: ' + nouns.slice(0, 5).map(function (noun) {
      return noun.word + ' ' + noun.count;
    }).join(', '));
  }

  // Trend words (task type 16): the words that appear at least twice in the
  // texts the statement selects, up to 10 of them, each at most 20
  // characters long.
  function trend(done) {
    var list = [{file: diary, cipher: cipher, userName: 'me'}];
    runTask(function () {
      App_BeginSearchTrendWords(list, 'SELECT text FROM logs', 2, 10, 20, exe, 'trend', false);
    }, function (result) {
      say('trend: ' + result.resultList.map(function (word) {
        return word.word + ' ' + word.count;
      }).join(', '));
      done();
    });
  }

  window.startup = function () {
    document.title = 'A second page';
    App_SetWindowAlpha(255);
    App_SetWindowVisible(true);

    say('diary open and empty: ' + openEmptyDiary());
    say('sources copied: ' + copySources());
    // Exports of the last run go.
    (App_EnumFileName(exports) || []).forEach(function (file) {
      App_DeleteFile(exports + '/' + file, true);
    });
    var sources = home + 'sources/';
    inTurn([
      function (next) { importDiary('text diary', sources + 'text-diary', 'txt', 'text', next); },
      function (next) { importDiary('JSON export', sources + 'json-export', 'json', 'json', next); },
      function (next) { listEntries(); next(); },
      function (next) { exportAs('text', '2024-05-01', '2024-05-02 23:59:59', next); },
      function (next) { exportAs('json', '', '', next); },
      function (next) { searchWithSql(); searchTask(next); },
      function (next) { wordsOfEntries(); trend(next); },
      function () { say('done'); }
    ]);
  };

  window.onAppClose = function () {
    App_ExitThread();
    App_SQLClose(diary);
    App_Close();
  };
})();
