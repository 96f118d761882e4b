// Utility jobs from the page, step by step. The test writes "command.txt"
// beside the program ("<step>:<name>:<arguments>"); the page runs each new
// step once and reports "e2e:jobs:<step>:<result>" in its title.
var clicks = 0;

function report(step, text) {
  document.title = 'e2e:jobs:' + step + ':' + text;
}

// Calls `then` once `done()` holds, or after ten seconds.
function when(done, then) {
  var start = Date.now();
  (function look() {
    if (done() || Date.now() - start > 10000) then();
    else setTimeout(look, 50);
  })();
}

function centre(id) {
  var rect = document.getElementById(id).getBoundingClientRect();
  return [Math.round(rect.left + rect.width / 2), Math.round(rect.top + rect.height / 2)];
}

var steps = {
  download: function (step, port) {
    App_BeginDownloadJson('http://127.0.0.1:' + port + '/doc.json', 'velmora-e2e', 5000, 1, 0);
    var popped = null;
    when(function () { popped = App_PopTask(); return !!popped; }, function () {
      report(step, popped ? popped.type + '=' + JSON.stringify(popped.json) : 'nothing');
    });
  },
  online: function (step) {
    App_ConnectOnline(true);
    report(step, 'online');
  },
  // Screen coordinates of the button and the field come from the test.
  replay: function (step, bx, by, fx, fy) {
    bx = parseInt(bx, 10); by = parseInt(by, 10); fx = parseInt(fx, 10); fy = parseInt(fy, 10);
    App_BeginInputEmulate([
      {name: 'MouseMove', x: bx, y: by},
      {name: 'MouseDown', x: bx, y: by, button: 0, duration: 50},
      {name: 'MouseUp', x: bx, y: by, button: 0, duration: 50},
      {name: 'MouseDown', x: fx, y: fy, button: 0, duration: 100},
      {name: 'MouseUp', x: fx, y: fy, button: 0, duration: 50},
      {name: 'KeyDown', x: fx, y: fy, key: 0x48, duration: 100},
      {name: 'KeyUp', x: fx, y: fy, key: 0x48, duration: 30},
      {name: 'KeyDown', x: fx, y: fy, key: 0x49, duration: 30},
      {name: 'KeyUp', x: fx, y: fy, key: 0x49, duration: 30}
    ]);
    var field = document.getElementById('field');
    when(function () { return field.value.length >= 2 && clicks > 0; }, function () {
      var running = App_IsInputEmulating();
      App_ExitThread();
      report(step, 'clicks=' + clicks + ';typed=' + field.value + ';emulating=' + running + ',' +
        App_IsInputEmulating());
    });
  }
};

function runCommand(command) {
  var parts = command.trim().split(':');
  var run = steps[parts[1]];
  if (run) run(parts[0], parts[2], parts[3], parts[4], parts[5]);
}

window.startup = function () {
  App_SetWindowAlpha(255);
  App_SetWindowVisible(true);
  document.body.style.margin = '0';
  document.body.innerHTML =
    '<input id="field" style="position:absolute;left:10px;top:10px;width:200px">' +
    '<button id="button" style="position:absolute;left:60px;top:120px;width:120px;height:40px">go</button>';
  document.getElementById('button').addEventListener('click', function () { clicks++; });
  report(0, 'ready;button=' + centre('button').join(',') + ';field=' + centre('field').join(',') +
    ';ratio=' + window.devicePixelRatio);
  onEachCommand(runCommand);
};
