// Window commands from the page, step by step. The test writes "command.txt"
// beside the program ("<step>:<name>:<JSON arguments>"); the page runs each
// new step once and reports "e2e:host:<step>:<result>" in its title.
var ticks = 0;
var positionStep = null;
var afterPosition = null;

function report(step, text) {
  document.title = 'e2e:host:' + step + ':' + text;
}

window.onAppMainLoop = function () { ticks++; };

// Window events the program tells the page: how often each came, and the
// arguments of the last onAppBeforeSize.
var events = {};
var lastBeforeSize = '';
['onAppHookKeyboard', 'onAppHookMouse', 'onAppPreventCapture', 'onAppClose',
 'onAppEndMoveAndResize', 'onAppGotFocus', 'onAppKillFocus'].forEach(function (name) {
  window[name] = function () { events[name] = (events[name] || 0) + 1; };
});
window.onAppBeforeSize = function () {
  events.onAppBeforeSize = (events.onAppBeforeSize || 0) + 1;
  lastBeforeSize = Array.prototype.join.call(arguments, ',');
};

window.onAppGetWindowPosition = function (left, top, width, height, maximized, minimized) {
  if (afterPosition !== null) {
    var next = afterPosition;
    afterPosition = null;
    next();
    return;
  }
  if (positionStep === null) return;
  report(positionStep, 'pos=' + [left, top, width, height, maximized, minimized].join(','));
  positionStep = null;
};

var steps = {
  // ["App_Function", arguments...]; "NaN" stands for NaN.
  call: function (step, list) {
    window[list[0]].apply(null, list.slice(1).map(function (v) { return v === 'NaN' ? NaN : v; }));
    report(step, 'done');
  },
  position: function (step) {
    positionStep = step;
    App_GetWindowPosition();
  },
  // Waits for five ticks (the test bounds the wait) and stops the timer. The
  // window position answer, sent once the timer stopped, comes after every
  // tick sent before: from then on no tick may land.
  tick: function (step) {
    ticks = 0;
    App_SetMainLoopTimer(true);
    (function untilTicked() {
      if (ticks < 5) {
        setTimeout(untilTicked, 20);
        return;
      }
      App_SetMainLoopTimer(false);
      afterPosition = function () {
        var settled = ticks;
        setTimeout(function () { report(step, 'ticked=true;late=' + (ticks - settled)); }, 400);
      };
      App_GetWindowPosition();
    })();
  },
  // ["good"]: a one-pixel red .ico as a data URL; anything else: no icon.
  icon: function (step, list) {
    var bytes = [0, 0, 1, 0, 1, 0,                                   // icon file, one image
      1, 1, 0, 0, 1, 0, 32, 0, 48, 0, 0, 0, 22, 0, 0, 0,              // 1 x 1, 32 bits, 48 bytes at 22
      40, 0, 0, 0, 1, 0, 0, 0, 2, 0, 0, 0, 1, 0, 32, 0, 0, 0, 0, 0,   // bitmap header, height doubled
      0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0,
      0, 0, 255, 255,                                                  // blue, green, red, alpha
      0, 0, 0, 0];                                                     // mask row
    var text = list[0] === 'good' ? 'data:image/x-icon;base64,' + btoa(String.fromCharCode.apply(null, bytes))
                                  : 'not an icon';
    App_SetIcon(text);
    report(step, 'done');
  },
  // ["name", ...]: the counts of those events, then the last onAppBeforeSize.
  events: function (step, list) {
    report(step, list.map(function (name) { return name + '=' + (events[name] || 0); }).join(';') +
                 ';before=' + lastBeforeSize);
  },
  reset: function (step) {
    events = {};
    lastBeforeSize = '';
    report(step, 'done');
  },
  source: function (step) {
    App_ViewSource();
    report(step, 'done');
  }
};

window.startup = function () {
  App_SetWindowAlpha(255);
  App_SetWindowVisible(true);
  document.body.innerHTML = '<p id="text">window commands</p>';
  report(0, 'ready');
  runSteps(steps);
};
