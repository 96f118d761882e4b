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
    document.title = 'e2e:done';
    // The switch reaches the network a moment after the page asked for it:
    // handshakes go out one after another until the test has seen one (it
    // bounds the wait).
    (function untilSeen() {
      whenClosed(new WebSocket(base + 'ws-online'), function () { setTimeout(untilSeen, 200); });
    })();
  });
};
