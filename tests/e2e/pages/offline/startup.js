// Tries the network while offline and main-frame navigations to a missing
// file and to another page, then goes online; reports through the window
// title; "q" ends the program.
var base = 'http://127.0.0.1:@PORT@/';
var results = [];
function report(stage) {
  document.title = 'e2e:' + stage + ':' + results.join(',') + ':' + location.pathname.split('/').pop();
}
function settled(promise, name) {
  return promise.then(function () { results.push(name + '-loaded'); },
                      function () { results.push(name + '-refused'); });
}
// Each navigation gets this long to replace the page (an error page or the
// other page would end this script, and the test would see no report).
function pause() {
  return new Promise(function (resolve) { setTimeout(resolve, 1500); });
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
  location.href = 'missing.html';
  // Online only once both offline attempts have ended, so neither can slip
  // through late.
  Promise.all(offline.concat([pause()])).then(function () {
    report('offline');
    App_ConnectOnline(true);
    return fetch(base + 'online-fetch').then(function (response) { return response.text(); })
      .then(function (text) { results.push('online-' + text); },
            function () { results.push('online-refused'); });
  }).then(function () {
    // A refused navigation stops the page's loads, so it comes last.
    location.href = 'second.html';
    return pause();
  }).then(function () { report('done'); });
};
