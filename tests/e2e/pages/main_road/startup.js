// Reports through the window title; "q" ends the program.
var startupCalls = 0;
var seenAtStartup = typeof App_SetWindowVisible + ',' + typeof App_Close;
window.startup = function () {
  startupCalls++;
  App_SetWindowAlpha(255);
  App_SetWindowVisible(true);
  document.addEventListener('keydown', function (event) {
    if (event.key === 'q') App_Close();
  });
  // A late second look: startup() must not have run again.
  setTimeout(function () {
    document.title = 'e2e:started:' + startupCalls + ':' + seenAtStartup;
  }, 300);
};
