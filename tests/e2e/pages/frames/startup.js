// Opens program frames and popups and a page from the network; each reports
// whether it got the page functions.
var base = 'http://127.0.0.1:@PORT@/';
var results = {};
function report() {
  var keys = Object.keys(results).sort();
  document.title = 'e2e:' + keys.map(function (k) { return k + '=' + results[k]; }).join(',');
}
window.addEventListener('message', function (event) {
  var parts = String(event.data).split('=');
  results[parts[0]] = parts[1];
  report();
});
window.startup = function () {
  App_ConnectOnline(true);
  results.main = typeof App_GetCipher;

  var frame = document.createElement('iframe');
  frame.src = 'frame.html';
  document.body.appendChild(frame);

  var made = document.createElement('iframe');
  made.srcdoc = '<p>made</p>';
  made.onload = function () {
    var fn = made.contentWindow.App_GetCipher;
    results.srcdoc = typeof fn + (fn === window.App_GetCipher ? '-shared' : '');
    report();
  };
  document.body.appendChild(made);

  var network = document.createElement('iframe');
  network.src = base + 'net.html?from=iframe';
  document.body.appendChild(network);

  window.open('popup.html', 'popup');
  window.open(base + 'net.html?from=popup', 'network');
  report();
};
