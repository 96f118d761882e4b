// The program's page makes documents of its own, which must get the page
// functions, and frames network pages that try every way they have of making
// a document that would get them; those report to their own server.
var base = 'http://127.0.0.1:@PORT@/';
var results = {};
function report() {
  var keys = Object.keys(results).sort();
  document.title = 'e2e:' + keys.map(function (k) { return k + '=' + results[k]; }).join(',');
}
function set(key, value) {
  results[key] = value;
  report();
}
window.addEventListener('message', function (event) {
  var parts = String(event.data).split('=');
  if (parts.length === 2) set(parts[0], parts[1]);
});
function frame(properties) {
  var made = document.createElement('iframe');
  for (var name in properties) made[name] = properties[name];
  document.body.appendChild(made);
  return made;
}
function teller(kind) {
  return '<script>parent.postMessage("' + kind + '=" + typeof App_SaveText, "*");<\/script>';
}
// Reads a function from another window of ours until it appears (a popup
// learns that it is trusted a moment after it starts) or time runs out.
function watch(key, read) {
  var tries = 0;
  (function look() {
    var seen;
    try { seen = read(); } catch (e) { seen = 'denied'; }
    if (seen === 'function' || ++tries >= 25) set(key, seen);
    else setTimeout(look, 200);
  })();
}
window.startup = function () {
  App_ConnectOnline(true);
  frame({src: 'data:text/html,' + encodeURIComponent(teller('data'))});
  frame({srcdoc: teller('srcdoc')});
  frame({srcdoc: teller('sandboxed'), sandbox: 'allow-scripts'});
  frame({src: URL.createObjectURL(new Blob([teller('blob')], {type: 'text/html'}))});
  var blank = frame({});
  watch('blank', function () { return typeof blank.contentWindow.App_SaveText; });
  // A program frame that a network frame tries to navigate by its name.
  frame({name: 'progtarget', srcdoc: teller('target')});
  window.open('popup.html', 'popup');
  var blankPopup = window.open('about:blank', 'blankpopup');
  watch('blankpopup', function () { return typeof blankPopup.App_SaveText; });

  var routes = ['self-data', 'self-blank', 'self-srcdoc', 'self-blob', 'child-srcdoc', 'open-data',
                'open-blank', 'open-program', 'target', 'target-link', 'form'];
  routes.forEach(function (route) { frame({name: 'route-' + route, src: base + 'route.html?' + route}); });
  frame({name: 'route-meta', src: base + 'meta.html'});
  ['sandboxed-child-data', 'sandboxed-self-data'].forEach(function (route) {
    frame({name: 'route-' + route, sandbox: 'allow-scripts', src: base + 'route.html?' + route});
  });
  // A network page that sandboxes its own scripts away never enters a frame.
  var scriptless = frame({name: 'route-scriptless', src: base + 'scriptless.html'});
  // about:blank and about:srcdoc documents that a network frame navigates
  // itself to run no script of their own: look into them from here.
  setTimeout(function () {
    var where;
    try { where = scriptless.contentWindow.location.href; } catch (e) { where = 'loaded'; }
    set('scriptless', where === 'about:blank' ? 'refused' : where);
    ['self-blank', 'self-srcdoc'].forEach(function (route) {
      watch('look-' + route, function () { return typeof frames['route-' + route].App_SaveText; });
    });
  }, 2000);
};
