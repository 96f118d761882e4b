// Native windows opened from the page, and a popup's keys and focus. The
// test writes "command.txt" beside the program ("<step>:<name>:<JSON
// arguments>"); the page runs each new step once and reports
// "e2e:nw:<step>:<result>". Every callback the program runs is appended to a
// list shown after it as " log:<JSON list>": ["k", code] for a popup's
// relayed key, ["p", what, number, text] for what the popup's own page
// reports, [name, arguments...] for the rest. One title holds both, so a
// callback never hides a step's report.
var log = [];
var reported = '';

function show() {
  document.title = 'e2e:nw:' + reported + ' log:' + JSON.stringify(log);
}

function report(step, text) {
  reported = step + ':' + text;
  show();
}

function append(entry) {
  log.push(entry);
  show();
}

window.onAppPopupKeydown = function (name, key) { append(['k', key]); };
window.onAppPopupEvent = function (number, what, text) { append(['p', what, number, text]); };
['onAppMessageBox', 'onAppPasswordConfirm', 'onAppFileSelect', 'onAppFolderSelect',
 'onAppShortcutMenu', 'onAppExitMenu', 'onAppCommand'].forEach(function (name) {
  window[name] = function () { append([name].concat(Array.prototype.slice.call(arguments))); };
});

var waiting = {};
['onAppCreatePopupWindow', 'onAppPopupSetSize', 'onAppPopupSetPosition'].forEach(function (name) {
  window[name] = function () {
    var handle = waiting[name];
    delete waiting[name];
    if (handle) handle(Array.prototype.slice.call(arguments));
  };
});

var steps = {
  // ["App_Function", arguments...]: run after the step is reported, so a
  // modal box does not hold the report back.
  call: function (step, list) {
    report(step, 'done');
    setTimeout(function () { window[list[0]].apply(null, list.slice(1)); }, 0);
  },
  // The popup "p1": opened, sized, placed at [x, y] and shown, its window
  // procedure installed.
  popup: function (step, list) {
    waiting.onAppCreatePopupWindow = function () {
      waiting.onAppPopupSetSize = function () {
        waiting.onAppPopupSetPosition = function () {
          App_ShowPopup('p1', true);
          App_SetPopupSubClass('p1');
          report(step, 'shown');
        };
        App_SetPopupPosition('p1', list[0], list[1]);
      };
      App_SetPopupSize('p1', 320, 160);
    };
    App_SetPopupNextGUID('p1');
    window.open('popup.html');
  },
  // Empties the log.
  clear: function (step) {
    log = [];
    report(step, 'done');
  }
};

window.startup = function () {
  App_SetWindowAlpha(255);
  App_SetWindowVisible(true);
  document.body.innerHTML = '<p style="font-size: 24px">The main page of the native window test</p>' +
                            '<p id="text" style="height: 400px">main</p>';
  report(0, 'ready');
  runSteps(steps);
};
