// Tries the network while offline and a second main-frame navigation, then
// goes online; reports through the window title; "q" ends the program.
var base = 'http://127.0.0.1:@PORT@/';
var results = [];
function report(stage) {
  document.title = 'e2e:' + stage + ':' + results.join(',') + ':' + location.pathname.split('/').pop();
}
window.startup = function () {
  App_SetWindowVisible(true);
  document.addEventListener('keydown', function (event) {
    if (event.key === 'q') App_Close();
  });
  var image = new Image();
  image.onload = function () { results.push('image-loaded'); };
  image.onerror = function () { results.push('image-refused'); };
  image.src = base + 'offline-image.png';
  fetch(base + 'offline-fetch').then(function () { results.push('fetch-loaded'); },
                                     function () { results.push('fetch-refused'); });
  location.href = 'second.html';
  setTimeout(function () {
    report('offline');
    App_ConnectOnline(true);
    fetch(base + 'online-fetch').then(function (response) { return response.text(); })
      .then(function (text) { results.push('online-' + text); report('done'); },
            function () { results.push('online-refused'); report('done'); });
  }, 1500);
};
