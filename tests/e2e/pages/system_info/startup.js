// System information from the page under Xvfb. The page reports at once
// ("e2e:sysinfo:0:..."), then runs each step the test writes into
// "command.txt" ("<step>:<name>") and reports "e2e:sysinfo:<step>:<result>".
var startupMs = App_GetStartupTime();

function report(step, text) {
  document.title = 'e2e:sysinfo:' + step + ':' + text;
}

var steps = {
  states: function (step) {
    report(step, 'saver=' + App_IsScreenSaverRunning() + ';fullscreen=' + App_IsFullscreenGameRunning());
  }
};

function runCommand(command) {
  var parts = command.trim().split(':');
  if (steps[parts[1]]) steps[parts[1]](parts[0]);
}

var icon = App_GetIconBase64('/no/such/folder/note.txt');
report(0, 'start=' + startupMs +
  ';screen=' + JSON.stringify(App_GetNearestMonitorRect(5000, 5000, 5100, 5100, true)) +
  ';icon=' + (typeof icon === 'string' ? icon.substr(0, 43) : icon) +
  ';saver=' + App_IsScreenSaverRunning() + ';fullscreen=' + App_IsFullscreenGameRunning());
onEachCommand(runCommand);
