// Offline, a WebSocket must reach no server; once the page goes online a
// WebSocket handshake goes out again.
var base = 'ws://127.0.0.1:@PORT@/';
function whenClosed(socket, next) {
  var done = false;
  function end() {
    if (done) return;
    done = true;
    next();
  }
  socket.onerror = end;
  socket.onclose = end;
  setTimeout(end, 5000);
}
window.startup = function () {
  whenClosed(new WebSocket(base + 'ws-offline'), function () {
    document.title = 'e2e:offline-closed';
    App_ConnectOnline(true);
    // The switch reaches the network a moment after the page asked for it:
    // wait until a plain request gets through (the test bounds the wait).
    (function untilOnline() {
      fetch('http://127.0.0.1:@PORT@/online-yet', {mode: 'no-cors'}).then(function () {
        whenClosed(new WebSocket(base + 'ws-online'), function () { document.title = 'e2e:done'; });
      }, function () { setTimeout(untilOnline, 200); });
    })();
  });
};
