// Tries the network while offline and a second main-frame navigation, then
// goes online; reports through the window title; "q" ends the program.
var base = 'http://127.0.0.1:@PORT@/';
var results = [];
function report(stage) {
  document.title = 'e2e:' + stage + ':' + results.join(',') + ':' + location.pathname.split('/').pop();
}
function settled(promise, name) {
  return promise.then(function () { results.push(name + '-loaded'); },
                      function () { results.push(name + '-refused'); });
}
window.startup = function () {
  App_SetWindowVisible(true);
  document.addEventListener('keydown', function (event) {
    if (event.key === 'q') App_Close();
  });
  var image = new Image();
  var imageDone = new Promise(function (resolve, reject) {
    image.onload = resolve;
    image.onerror = reject;
  });
  image.src = base + 'offline-image.png';
  var offline = [settled(imageDone, 'image'), settled(fetch(base + 'offline-fetch'), 'fetch')];
  location.href = 'second.html';
  // Online only once both offline attempts have ended, so neither can slip
  // through late; the pause gives an allowed navigation time to replace the
  // page, which the test would then see.
  offline.push(new Promise(function (resolve) { setTimeout(resolve, 1500); }));
  Promise.all(offline).then(function () {
    report('offline');
    App_ConnectOnline(true);
    fetch(base + 'online-fetch').then(function (response) { return response.text(); })
      .then(function (text) { results.push('online-' + text); },
            function () { results.push('online-refused'); })
      .then(function () { report('done'); });
  });
};
