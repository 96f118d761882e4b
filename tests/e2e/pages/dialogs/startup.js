// Boxes, choosers, menus, shell opening and the tray from the page. The test
// writes "command.txt" beside the program ("<step>:<name>:<JSON arguments>");
// the page runs each new step once and reports "e2e:dlg:<step>:done". Every
// answer the program gives is appended to a list shown in the title as
// "e2e:dlg:answers:<JSON list>".
var answers = [];

function report(step, text) {
  document.title = 'e2e:dlg:' + step + ':' + text;
}

function record(name) {
  return function () {
    answers.push([name].concat(Array.prototype.slice.call(arguments)));
    document.title = 'e2e:dlg:answers:' + JSON.stringify(answers);
  };
}

['onAppMessageBox', 'onAppPasswordConfirm', 'onAppFileSelect', 'onAppFolderSelect',
 'onAppBeforeShortcutMenu', 'onAppShortcutMenu', 'onAppExitMenu', 'onAppCommand',
 'onAppSystemTrayLButtonDoubleClick', 'onAppSystemTrayContext'].forEach(function (name) {
  window[name] = record(name);
});

var steps = {
  // ["App_Function", arguments...]: run after the step is reported, so a
  // modal box does not hold the report back.
  call: function (step, list) {
    report(step, 'done');
    setTimeout(function () { window[list[0]].apply(null, list.slice(1)); }, 0);
  },
  // The password dialog expecting ["text"] (sent as cipher text).
  password: function (step, list) {
    report(step, 'done');
    setTimeout(function () {
      App_ShowPasswordDialog(btoa(list[0]), 'e2e password', 'OK', 'Cancel', 'Forgot');
    }, 0);
  },
  clear: function (step) {
    answers = [];
    report(step, 'done');
  }
};

window.startup = function () {
  App_SetWindowAlpha(255);
  App_SetWindowVisible(true);
  document.body.innerHTML = '<p id="text" style="height: 400px">dialogs</p>';
  report(0, 'ready');
  runSteps(steps);
};
