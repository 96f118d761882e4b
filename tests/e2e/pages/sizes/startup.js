// Large and odd arguments, one step after the other. Each step reports its
// answer and whether the window still runs a callback the UI process sends
// back through App_ExecuteJavaScript (a frozen window would not).
var folder = App_GetExePath();
var results = [];
var pongs = 0;
window.pong = function (n) { pongs = n; };

// Calls `call` (once `ready`, if given, says so, or after 20 s), then asks
// the UI process for a callback and waits for it.
function step(name, call, next, ready, readyWaited) {
  readyWaited = readyWaited || 0;
  if (ready && !ready() && readyWaited < 20000) {
    setTimeout(function () { step(name, call, next, ready, readyWaited + 20); }, 20);
    return;
  }
  var answer = call();
  var asked = ++window.pingCount || (window.pingCount = 1);
  App_ExecuteJavaScript('pong(' + asked + ');');
  var waited = 0;
  (function wait() {
    if (pongs >= asked) {
      results.push(name + '=' + answer + ':pong');
      next();
    } else if (waited >= 5000) {
      results.push(name + '=' + answer + ':nopong');
      next();
    } else {
      waited += 20;
      setTimeout(wait, 20);
    }
  })();
}

function run(steps) {
  if (steps.length === 0) {
    document.title = 'e2e:sizes:' + results.join(',');
    return;
  }
  var first = steps.shift();
  step(first[0], first[1], function () { run(steps); }, first[2]);
}

window.startup = function () {
  var million = new Array(1000000).fill(1.5);
  var over = new Array(Math.pow(2, 20) + 1).fill(1);
  var sparse = new Array(Math.pow(2, 32) - 1);
  var many = {};
  for (var i = 0; i < 200000; i++) many['key' + i] = i;
  run([
    ['list', function () { return String(App_SetShortcutMenu(million)); }],
    ['over', function () { return String(App_SetShortcutMenu(over)); }],
    ['sparseForwarded', function () { return String(App_SetPopupPositionByRect('p', sparse, true)); }],
    ['sparseLaunch', function () { return String(App_BeginInputEmulate(sparse)); }],
    ['sparseSave', function () { return App_SaveJson(folder + 'sparse.json', sparse, false); }],
    ['manyKeys', function () { return App_SaveJson(folder + 'many.json', many, false); }],
    // Keys come from the engine, whatever the page did to its own globals.
    ['forgedKeys', function () {
      var keys = Object.keys;
      Object.keys = function () { throw new Error('no'); };
      Object.defineProperty(Object.prototype, 'length', {get: function () { return 5; }, configurable: true});
      try { return App_SaveJson(folder + 'plain.json', {a: 1, b: 2}, false); }
      finally { Object.keys = keys; delete Object.prototype.length; }
    }],
    ['nulKey', function () { return App_SaveJson(folder + 'keys.json', {'a\u0000b': 1, ok: 3}, false); }],
    ['surrogateKey', function () { return App_SaveJson(folder + 'keys.json', {'\uD800': 2, ok: 3}, false); }],
    // A forwarded call from a frame goes through the main frame.
    ['subFrame', function () {
      var child = document.createElement('iframe');
      child.srcdoc = '<script>App_ExecuteJavaScript("window.fromChild = (window.fromChild || 0) + 1;");<\/script>';
      document.body.appendChild(child);
      return 'sent';
    }],
    // The frame loads on its own time.
    ['fromChild', function () { return String(window.fromChild); },
     function () { return window.fromChild !== undefined; }],
  ]);
};
