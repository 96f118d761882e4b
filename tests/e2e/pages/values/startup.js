// Every kind of value the page can make, passed to each function that takes
// objects or arrays, alone and inside an object or array. Before each call
// the title names it, so a web process that dies shows where; at the end the
// title holds every answer and whether the window still runs a callback the
// UI process sends back.
var folder = App_GetExePath();

function sharedNested(levels) {
  var level = [1];
  for (var i = 0; i < levels; i++) level = [level, level];
  return level;
}

function revoked() {
  var pair = Proxy.revocable({a: 1}, {});
  pair.revoke();
  return pair.proxy;
}

var kinds = [
  ['window', function () { return window; }],
  ['frames', function () { return window.frames; }],
  ['document', function () { return document; }],
  ['location', function () { return location; }],
  ['element', function () { return document.body; }],
  ['childNodes', function () { return document.childNodes; }],
  ['navigator', function () { return navigator; }],
  ['history', function () { return history; }],
  ['storage', function () { return window.sessionStorage; }],
  ['event', function () { return new Event('x'); }],
  ['crossOriginWindow', function () { return document.getElementById('foreign').contentWindow; }],
  ['crossOriginLocation', function () { return document.getElementById('foreign').contentWindow.location; }],
  ['proxyOfWindow', function () { return new Proxy(window, {}); }],
  ['proxyObject', function () { return new Proxy({a: 1}, {}); }],
  ['proxyArray', function () { return new Proxy([1, 2], {}); }],
  ['revokedProxy', revoked],
  ['throwingProxy', function () {
    return new Proxy({}, {ownKeys: function () { throw new Error('no'); }});
  }],
  ['typedArray', function () { return new Uint8Array([1, 2, 3]); }],
  ['hugeTypedArray', function () { return new Uint8Array(1 << 25); }],
  ['dataView', function () { return new DataView(new ArrayBuffer(8)); }],
  ['hugeStringObject', function () { return new String('x'.repeat(1 << 22)); }],
  ['symbol', function () { return Symbol('s'); }],
  ['bigint', function () { return BigInt('1000000000000000000000'); }],
  ['function', function () { return function named() {}; }],
  ['throwingGetter', function () { return {get a() { throw new Error('no'); }}; }],
  ['date', function () { return new Date(0); }],
  ['map', function () { return new Map([[1, 2]]); }],
  ['promise', function () { return Promise.resolve(1); }],
  ['nestedHosts', function () { return {w: window, d: [document, location], f: window.frames}; }],
  ['sharedNested', function () { return sharedNested(64); }],
];

// Each row calls one function with the value wherever it takes an object or
// an array. App_Msg reads its arguments as the rows that check nothing do
// (App_SetCategoryData, App_RememberReplaceHTML3), and would open a box for
// every value it can read.
var rows = [
  ['SaveJson', function (v) { return App_SaveJson(folder + 'saved.json', v, false); }],
  ['SaveJsonInArray', function (v) { return App_SaveJson(folder + 'saved.json', [v], false); }],
  ['BeginImportExecute', function (v) {
    return App_BeginImportExecute('', '', '', '', '', 0, 0, 0, '', v, v, false, '', '', false);
  }],
  ['BeginWriteArticle', function (v) { return App_BeginWriteArticle('', v, '', [v], [v], [], [], '', false); }],
  ['RememberReplaceHTML3', function (v) { return App_RememberReplaceHTML3(v, v); }],
  ['ReplaceHTML', function (v) { return App_ReplaceHTML([], 0, 0, 0, '', v, v); }],
  ['SQLWriteArticle', function (v) { return App_SQLWriteArticle('', v, '', [v], [v]); }],
  ['SetCategoryData', function (v) { return App_SetCategoryData(v); }],
  ['BeginInputEmulate', function (v) { return App_BeginInputEmulate([v]); }],
  ['SQLGetExistFileGUIDList', function (v) { return App_SQLGetExistFileGUIDList('', [v]); }],
  ['SetAnniversary', function (v) { return App_SetAnniversary([v]); }],
];

function describe(answer) {
  if (typeof answer === 'object' && answer !== null) return 'object';
  return String(answer);
}

var pongs = 0;
window.pong = function (n) { pongs = n; };

window.startup = function () {
  document.title = 'e2e:values:started';
  // A frame of an opaque origin: its window and location are another
  // origin's.
  var foreign = document.createElement('iframe');
  foreign.id = 'foreign';
  foreign.setAttribute('sandbox', 'allow-scripts');
  foreign.srcdoc = '<p>foreign</p>';
  document.body.appendChild(foreign);
  setTimeout(run, 500);
};

// The title names each call before it runs, so a web process that dies
// leaves the name of the call that ended it.
function run() {
  var answers = [];
  for (var k = 0; k < kinds.length; k++) {
    for (var r = 0; r < rows.length; r++) {
      var name = kinds[k][0] + '/' + rows[r][0];
      document.title = 'e2e:values:calling:' + name;
      var answer;
      try { answer = describe(rows[r][1](kinds[k][1]())); } catch (e) { answer = 'threw ' + e; }
      answers.push(name + '=' + answer);
    }
  }
  finish(answers);
}

function finish(answers) {
  App_ExecuteJavaScript('pong(1);');
  var waited = 0;
  (function wait() {
    if (pongs >= 1 || waited >= 10000) {
      App_SaveText(folder + 'answers.txt', answers.join('\n'), false);
      document.title = 'e2e:values:done:' + (pongs >= 1 ? 'pong' : 'nopong');
    } else {
      waited += 20;
      setTimeout(wait, 20);
    }
  })();
}
