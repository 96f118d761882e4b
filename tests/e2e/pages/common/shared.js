// What the end-to-end pages share; the test puts this before a page's own
// script when it packs the page.

// Hands each new text the test writes to "command.txt" beside the program to
// `run`, once; the file is read every 50 ms.
function onEachCommand(run) {
  var file = App_GetExePath() + 'command.txt';
  var last = '';
  (function poll() {
    var command = App_LoadText(file);
    if (typeof command === 'string' && command !== last && command.length > 0) {
      last = command;
      run(command);
    }
    setTimeout(poll, 50);
  })();
}

// Runs each command "<step>:<name>" or "<step>:<name>:<JSON list>" as
// steps[name](step, list).
function runSteps(steps) {
  onEachCommand(function (command) {
    var first = command.indexOf(':');
    var second = command.indexOf(':', first + 1);
    var step = command.substring(0, first);
    var name = second < 0 ? command.substring(first + 1) : command.substring(first + 1, second);
    var run = steps[name.trim()];
    if (run) run(step, second < 0 ? [] : JSON.parse(command.substring(second + 1)));
  });
}

// Calls then() once ready() holds, asking every 20 ms, or timedOut() when it
// has not held within 20 seconds.
function waitUntil(ready, then, timedOut) {
  var deadline = Date.now() + 20000;
  (function poll() {
    if (ready()) {
      then();
    } else if (Date.now() > deadline) {
      timedOut();
    } else {
      setTimeout(poll, 20);
    }
  })();
}

// For pages that walk their steps on their own and report them all at once:
// note() keeps a step's answer as "name=<JSON>", finish() shows the answers
// in the title after the page's `walkTag`, timedOut() ends the walk where a
// wait gave up, and whenPopped(then) waits for the next result of
// App_PopTask.
var walkTag = '';
var walked = [];

function note(name, value) {
  walked.push(name + '=' + JSON.stringify(value));
}

function finish() {
  document.title = walkTag + walked.join(';');
}

function timedOut() {
  walked.push('timeout');
  finish();
}

function whenPopped(then) {
  var result = null;
  waitUntil(function () { return !!(result = App_PopTask()); }, function () { then(result); },
            timedOut);
}

// Shows the main window and lets the test end the program with "q".
function showAndQuitOnQ() {
  App_SetWindowAlpha(255);
  App_SetWindowVisible(true);
  document.addEventListener('keydown', function (event) {
    if (event.key === 'q') App_Close();
  });
}

// The statements that make a diary's tables, for App_SQLCreate.
function diaryTables() {
  return [
    {statement: 'CREATE TABLE logs(date TEXT, modified TEXT, guid TEXT, user TEXT, import JSON, ' +
                'color TEXT, html TEXT, text TEXT, svg TEXT, image TEXT, image_count INTEGER, ' +
                'attach TEXT, attach_count INTEGER, property JSON);'},
    {statement: 'CREATE TABLE files(guid TEXT, type TEXT, size INTEGER, hash TEXT, ' +
                'referred INTEGER, blob BLOB);'},
    {statement: 'CREATE TABLE settings(version TEXT, settings_json TEXT);'}
  ];
}
