// Desktop services from the page, step by step. The test writes
// "command.txt" beside the program ("<step>:<name>:<arguments>"); the page
// runs each new step once and reports "e2e:desktop:<step>:<result>" in its
// title. "q" ends the program.
var clicks = 0;

function report(step, text) {
  document.title = 'e2e:desktop:' + step + ':' + text;
}

// Calls `then` once `done()` holds, or after five seconds: input events
// reach the page a little after the calls that sent them.
function when(done, then) {
  var start = Date.now();
  (function look() {
    if (done() || Date.now() - start > 5000) then();
    else setTimeout(look, 50);
  })();
}

var htmlClipboardText =
  'Version:0.9\r\nStartHTML:0000000105\r\nEndHTML:0000000199\r\n' +
  'StartFragment:0000000141\r\nEndFragment:0000000163\r\n' +
  '<html><body><!--StartFragment--><b>page bold</b><!--EndFragment--></body></html>';

var steps = {
  type: function (step) {
    var field = document.getElementById('field');
    field.focus();
    // H, I, then Shift+1 for "!".
    App_KeyDown(0x48); App_KeyUp(0x48);
    App_KeyDown(0x49); App_KeyUp(0x49 + 65536);
    App_KeyDown(0x10); App_KeyDown(0x31); App_KeyUp(0x31); App_KeyUp(0x10);
    when(function () { return field.value.length >= 3; }, function () {
      // The presses were seen once; Shift is up again.
      var seen = App_GetAsyncKeyState(0x48) + ',' + App_GetAsyncKeyState(0x48);
      report(step, 'typed=' + field.value + ';pressed=' + seen + ';shift=' + App_GetKeyState(0x10));
    });
  },
  click: function (step, x, y) {
    App_MouseMove(parseInt(x, 10), parseInt(y, 10));
    App_MouseDown(0);
    App_MouseUp(0);
    when(function () { return clicks > 0; }, function () {
      // A moment more, in case a second click were on its way.
      setTimeout(function () { report(step, 'clicks=' + clicks); }, 200);
    });
  },
  cursor: function (step) {
    var size = App_GetCursorSize();
    report(step, 'cursor=' + JSON.stringify(App_GetCursorPos()) +
      ';size=' + (size.x === size.y && size.x > 0) + ';doubleClick=' + (App_GetDoubleClickTime() > 0));
  },
  readclip: function (step) {
    report(step, 'text=' + JSON.stringify(App_GetClipboardText()) +
      ';html=' + JSON.stringify(App_GetClipboardHTML()));
  },
  writeclip: function (step) {
    App_SetClipboardTextAndHTML('page plain', htmlClipboardText);
    report(step, 'written');
  },
  stopped: function (step) {
    var start = Date.now();
    var text = App_GetClipboardText();
    var ms = Date.now() - start;
    report(step, 'text=' + JSON.stringify(text) + ';ms=' + ms);
  }
};

function runCommand(command) {
  var parts = command.trim().split(':');
  var run = steps[parts[1]];
  if (run) run(parts[0], parts[2], parts[3]);
}

window.startup = function () {
  App_SetWindowAlpha(255);
  App_SetWindowVisible(true);
  document.body.style.margin = '0';
  document.body.innerHTML =
    '<input id="field" style="position:absolute;left:10px;top:10px;width:200px">' +
    '<button id="button" style="position:absolute;left:60px;top:120px;width:120px;height:40px">go</button>';
  document.getElementById('button').addEventListener('click', function () { clicks++; });
  document.addEventListener('keydown', function (event) {
    if (event.key === 'q') App_Close();
  });
  var rect = document.getElementById('button').getBoundingClientRect();
  report(0, 'ready;button=' + Math.round(rect.left + rect.width / 2) + ',' +
    Math.round(rect.top + rect.height / 2) + ';ratio=' + window.devicePixelRatio);
  onEachCommand(runCommand);
};
