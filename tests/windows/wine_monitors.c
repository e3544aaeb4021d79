/* wine_monitors.exe: prints the monitors Windows reports, one a line, as the Screens case of
 * tools/check-windows-program.sh reads them: "monitor X Y W H" for each monitor's rectangle, with
 * " primary" after the primary one's, in the order EnumDisplayMonitors gives them; then "virtual X Y
 * W H", the rectangle that bounds them all (SM_XVIRTUALSCREEN and its kin). Exit 0, or 1 when there is
 * no monitor. */
#include <stdio.h>
#include <windows.h>

static BOOL CALLBACK Monitor(HMONITOR monitor, HDC dc, LPRECT rect, LPARAM count) {
  (void)dc;
  (void)rect;
  MONITORINFO info;
  info.cbSize = sizeof info;
  if (!GetMonitorInfoW(monitor, &info)) return TRUE;
  const RECT r = info.rcMonitor;
  printf("monitor %ld %ld %ld %ld%s\n", r.left, r.top, r.right - r.left, r.bottom - r.top,
         (info.dwFlags & MONITORINFOF_PRIMARY) ? " primary" : "");
  ++*(int*)count;
  return TRUE;
}

int wmain(void) {
  int count = 0;
  EnumDisplayMonitors(NULL, NULL, Monitor, (LPARAM)&count);
  printf("virtual %d %d %d %d\n", GetSystemMetrics(SM_XVIRTUALSCREEN), GetSystemMetrics(SM_YVIRTUALSCREEN),
         GetSystemMetrics(SM_CXVIRTUALSCREEN), GetSystemMetrics(SM_CYVIRTUALSCREEN));
  if (count == 0) {
    fprintf(stderr, "wine_monitors: no monitor\n");
    return 1;
  }
  return 0;
}
