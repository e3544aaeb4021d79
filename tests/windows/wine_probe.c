/* wine_probe.exe: looks at and drives the Windows program's windows from another process, for the
 * cases tools/check-windows-program.sh runs under Wine (where the program's windows are drawn inside
 * Wine's virtual desktop, out of reach of the X tools).
 *
 *   wine_probe find TITLE SECONDS    waits for a visible top-level window named TITLE and prints
 *                                    "hwnd X Y W H CX CY CW CH OWNER PARENT": its window rectangle,
 *                                    its client rectangle on the screen, its owner and its parent
 *   wine_probe key TITLE VK          brings TITLE to the front and types the virtual key VK (decimal)
 *   wine_probe copy TITLE            brings TITLE to the front, types Ctrl+C and prints the text that
 *                                    then is on the clipboard (a message box's caption and text)
 *   wine_probe short PATH            prints PATH's short (8.3) form, as Windows gives it
 *   wine_probe click X Y             clicks the left mouse button at X, Y on the screen
 *   wine_probe type TEXT             types TEXT (any characters) and Return into the front window,
 *                                    over the text of its focused field (selected first, as
 *                                    Windows' dialogs hold their name field's text when they open)
 *   wine_probe move X Y              moves the mouse to X, Y on the screen
 *   wine_probe host W H SECONDS      makes a top-level window whose client area is W x H, prints its
 *                                    handle, and after SECONDS prints "child HWND PID W H" for each
 *                                    of its child windows, destroys it and prints "destroyed"
 *   wine_probe texts TITLE           prints the texts of the window's child controls, one a line (a
 *                                    system message box's message is one of them)
 *   wine_probe fonts                 prints the font families the system has, one a line
 *   wine_probe resources FILE        prints what Windows reads of FILE's resources, as Screen Saver
 *                                    Settings and Explorer read them: "name TEXT" (string 1, the
 *                                    saver's name), "icon W H" (icon 1 at its large size), and
 *                                    "version KEY TEXT" for the version block's texts
 *   wine_probe bare SECONDS EXE ARG... starts EXE with no standard input, output or error, as
 *                                    Windows starts a GUI program, and prints "exit CODE" when it
 *                                    ends (within SECONDS)
 * Exit 0, or 1 with a message on stderr. */
#include <stdio.h>
#include <stdlib.h>
#include <wchar.h>
#include <windows.h>

static unsigned long Num(HWND h) { return (unsigned long)(ULONG_PTR)h; }

static int Find(const wchar_t* title, int seconds) {
  for (int i = 0; i < seconds * 10; ++i) {
    HWND w = FindWindowW(NULL, title);
    if (w != NULL && IsWindowVisible(w)) {
      RECT r, c;
      POINT o = {0, 0};
      GetWindowRect(w, &r);
      GetClientRect(w, &c);
      ClientToScreen(w, &o);
      printf("%lu %ld %ld %ld %ld %ld %ld %ld %ld %lu %lu\n", Num(w), r.left, r.top, r.right - r.left,
             r.bottom - r.top, o.x, o.y, c.right, c.bottom, Num(GetWindow(w, GW_OWNER)),
             Num(GetAncestor(w, GA_PARENT) == GetDesktopWindow() ? NULL : GetAncestor(w, GA_PARENT)));
      return 0;
    }
    Sleep(100);
  }
  fwprintf(stderr, L"no visible window %ls within %d s\n", title, seconds);
  return 1;
}

static int Key(const wchar_t* title, WORD vk) {
  HWND w = FindWindowW(NULL, title);
  if (w == NULL) {
    fwprintf(stderr, L"no window %ls\n", title);
    return 1;
  }
  SetForegroundWindow(w);
  Sleep(300);
  INPUT in[2];
  ZeroMemory(in, sizeof in);
  in[0].type = in[1].type = INPUT_KEYBOARD;
  in[0].ki.wVk = in[1].ki.wVk = vk;
  in[1].ki.dwFlags = KEYEVENTF_KEYUP;
  return SendInput(2, in, sizeof(INPUT)) == 2 ? 0 : 1;
}

static int Copy(const wchar_t* title) {
  HWND w = FindWindowW(NULL, title);
  if (w == NULL) {
    fwprintf(stderr, L"no window %ls\n", title);
    return 1;
  }
  SetForegroundWindow(w);
  Sleep(300);
  INPUT in[4];
  ZeroMemory(in, sizeof in);
  for (int i = 0; i < 4; ++i) in[i].type = INPUT_KEYBOARD;
  in[0].ki.wVk = in[3].ki.wVk = VK_CONTROL;
  in[1].ki.wVk = in[2].ki.wVk = 'C';
  in[2].ki.dwFlags = in[3].ki.dwFlags = KEYEVENTF_KEYUP;
  if (SendInput(4, in, sizeof(INPUT)) != 4) return 1;
  for (int i = 0; i < 30; ++i) {
    Sleep(100);
    if (!OpenClipboard(NULL)) continue;
    HANDLE data = GetClipboardData(CF_UNICODETEXT);
    const wchar_t* text = data != NULL ? (const wchar_t*)GlobalLock(data) : NULL;
    if (text != NULL) {
      char out[8192];
      int n = WideCharToMultiByte(CP_UTF8, 0, text, -1, out, sizeof out, NULL, NULL);
      GlobalUnlock(data);
      CloseClipboard();
      if (n > 0) {
        fputs(out, stdout);
        fputs("\n", stdout);
        return 0;
      }
      return 1;
    }
    CloseClipboard();
  }
  fprintf(stderr, "nothing on the clipboard\n");
  return 1;
}

static int Short(const wchar_t* path) {
  wchar_t out[MAX_PATH];
  char utf8[4 * MAX_PATH];
  DWORD n = GetShortPathNameW(path, out, MAX_PATH);
  if (n == 0 || n >= MAX_PATH) {
    fwprintf(stderr, L"no short path of %ls\n", path);
    return 1;
  }
  WideCharToMultiByte(CP_UTF8, 0, out, -1, utf8, sizeof utf8, NULL, NULL);
  printf("%s\n", utf8);
  return 0;
}

static int Move(int x, int y) {
  INPUT in;
  ZeroMemory(&in, sizeof in);
  in.type = INPUT_MOUSE;
  in.mi.dx = MulDiv(x, 65535, GetSystemMetrics(SM_CXSCREEN) - 1);
  in.mi.dy = MulDiv(y, 65535, GetSystemMetrics(SM_CYSCREEN) - 1);
  in.mi.dwFlags = MOUSEEVENTF_MOVE | MOUSEEVENTF_ABSOLUTE;
  return SendInput(1, &in, sizeof(INPUT)) == 1 ? 0 : 1;
}

static BOOL CALLBACK PrintChild(HWND c, LPARAM host) {
  if (GetParent(c) != (HWND)host) return TRUE;
  RECT r;
  DWORD pid = 0;
  GetClientRect(c, &r);
  GetWindowThreadProcessId(c, &pid);
  printf("child %lu %lu %ld %ld\n", Num(c), (unsigned long)pid, r.right, r.bottom);
  return TRUE;
}

static int Host(int w, int h, int seconds) {
  WNDCLASSW wc;
  ZeroMemory(&wc, sizeof wc);
  wc.lpfnWndProc = DefWindowProcW;
  wc.hInstance = GetModuleHandleW(NULL);
  wc.hbrBackground = (HBRUSH)GetStockObject(GRAY_BRUSH);
  wc.lpszClassName = L"BrisoletProbeHost";
  RegisterClassW(&wc);
  RECT r = {0, 0, w, h};
  AdjustWindowRect(&r, WS_OVERLAPPEDWINDOW, FALSE);
  HWND host = CreateWindowExW(0, wc.lpszClassName, L"Probe host", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 50, 50,
                              r.right - r.left, r.bottom - r.top, NULL, NULL, wc.hInstance, NULL);
  if (host == NULL) {
    fprintf(stderr, "no host window could be made\n");
    return 1;
  }
  printf("%lu %lu\n", Num(host), (unsigned long)GetCurrentProcessId());
  fflush(stdout);
  DWORD end = GetTickCount() + (DWORD)seconds * 1000;
  while ((LONG)(end - GetTickCount()) > 0) {
    MSG m;
    while (PeekMessageW(&m, NULL, 0, 0, PM_REMOVE)) {
      TranslateMessage(&m);
      DispatchMessageW(&m);
    }
    MsgWaitForMultipleObjects(0, NULL, FALSE, 50, QS_ALLINPUT);
  }
  EnumChildWindows(host, PrintChild, (LPARAM)host);
  DestroyWindow(host);
  printf("destroyed\n");
  fflush(stdout);
  return 0;
}

static int Click(int x, int y) {
  /* Onto the spot and a pixel about, as a hand moves: a control takes the press once it knows the
   * mouse is over it. */
  if (Move(x - 1, y) != 0) return 1;
  Sleep(200);
  if (Move(x, y) != 0) return 1;
  Sleep(200);
  INPUT in;
  ZeroMemory(&in, sizeof in);
  in.type = INPUT_MOUSE;
  in.mi.dwFlags = MOUSEEVENTF_LEFTDOWN;
  if (SendInput(1, &in, sizeof(INPUT)) != 1) return 1;
  Sleep(100);
  in.mi.dwFlags = MOUSEEVENTF_LEFTUP;
  return SendInput(1, &in, sizeof(INPUT)) == 1 ? 0 : 1;
}

static int Type(const wchar_t* text) {
  GUITHREADINFO gui;
  ZeroMemory(&gui, sizeof gui);
  gui.cbSize = sizeof gui;
  HWND front = GetForegroundWindow();
  if (front != NULL && GetGUIThreadInfo(GetWindowThreadProcessId(front, NULL), &gui) && gui.hwndFocus != NULL)
    SendMessageW(gui.hwndFocus, EM_SETSEL, 0, -1);
  for (const wchar_t* c = text; *c != 0; ++c) {
    INPUT in[2];
    ZeroMemory(in, sizeof in);
    in[0].type = in[1].type = INPUT_KEYBOARD;
    in[0].ki.wScan = in[1].ki.wScan = *c;
    in[0].ki.dwFlags = KEYEVENTF_UNICODE;
    in[1].ki.dwFlags = KEYEVENTF_UNICODE | KEYEVENTF_KEYUP;
    if (SendInput(2, in, sizeof(INPUT)) != 2) return 1;
    Sleep(20);
  }
  Sleep(300);
  INPUT in[2];
  ZeroMemory(in, sizeof in);
  in[0].type = in[1].type = INPUT_KEYBOARD;
  in[0].ki.wVk = in[1].ki.wVk = VK_RETURN;
  in[1].ki.dwFlags = KEYEVENTF_KEYUP;
  return SendInput(2, in, sizeof(INPUT)) == 2 ? 0 : 1;
}

static BOOL CALLBACK PrintText(HWND child, LPARAM unused) {
  (void)unused;
  wchar_t text[4096];
  if (GetWindowTextW(child, text, 4096) > 0) wprintf(L"%ls\n", text);
  return TRUE;
}

static int Texts(const wchar_t* title) {
  HWND w = FindWindowW(NULL, title);
  if (w == NULL) {
    fwprintf(stderr, L"no window %ls\n", title);
    return 1;
  }
  EnumChildWindows(w, PrintText, 0);
  return 0;
}

static int CALLBACK PrintFamily(const LOGFONTW* font, const TEXTMETRICW* metric, DWORD type, LPARAM unused) {
  (void)metric;
  (void)type;
  (void)unused;
  wprintf(L"%ls\n", font->lfFaceName);
  return 1;
}

static int Fonts(void) {
  HDC dc = GetDC(NULL);
  LOGFONTW all;
  ZeroMemory(&all, sizeof all);
  all.lfCharSet = DEFAULT_CHARSET;
  EnumFontFamiliesExW(dc, &all, PrintFamily, 0, 0);
  ReleaseDC(NULL, dc);
  return 0;
}

static int Resources(const wchar_t* file) {
  HMODULE m = LoadLibraryExW(file, NULL, LOAD_LIBRARY_AS_DATAFILE | LOAD_LIBRARY_AS_IMAGE_RESOURCE);
  if (m == NULL) {
    fwprintf(stderr, L"cannot load %ls\n", file);
    return 1;
  }
  wchar_t text[256];
  if (LoadStringW(m, 1, text, 256) > 0) wprintf(L"name %ls\n", text);
  HICON icon = (HICON)LoadImageW(m, MAKEINTRESOURCEW(1), IMAGE_ICON, 256, 256, 0);
  if (icon != NULL) {
    ICONINFO info;
    BITMAP bm;
    if (GetIconInfo(icon, &info) && GetObjectW(info.hbmColor ? info.hbmColor : info.hbmMask, sizeof bm, &bm))
      wprintf(L"icon %ld %ld\n", bm.bmWidth, bm.bmHeight);
    DestroyIcon(icon);
  }
  FreeLibrary(m);
  DWORD ignored = 0, size = GetFileVersionInfoSizeW(file, &ignored);
  if (size > 0) {
    void* block = malloc(size);
    if (block != NULL && GetFileVersionInfoW(file, 0, size, block)) {
      static const wchar_t* keys[] = {L"ProductName", L"FileDescription", L"FileVersion", L"ProductVersion",
                                      L"CompanyName", L"LegalCopyright"};
      for (size_t i = 0; i < sizeof keys / sizeof keys[0]; ++i) {
        wchar_t path[128];
        wchar_t* value = NULL;
        UINT length = 0;
        swprintf(path, 128, L"\\StringFileInfo\\040904B0\\%ls", keys[i]);
        if (!VerQueryValueW(block, path, (void**)&value, &length)) {
          swprintf(path, 128, L"\\StringFileInfo\\040904b0\\%ls", keys[i]);
          if (!VerQueryValueW(block, path, (void**)&value, &length)) continue;
        }
        wprintf(L"version %ls %ls\n", keys[i], value);
      }
      VS_FIXEDFILEINFO* fixed = NULL;
      UINT length = 0;
      if (VerQueryValueW(block, L"\\", (void**)&fixed, &length) && fixed != NULL)
        wprintf(L"version fixed %lu.%lu.%lu.%lu\n", HIWORD(fixed->dwFileVersionMS), LOWORD(fixed->dwFileVersionMS),
                HIWORD(fixed->dwFileVersionLS), LOWORD(fixed->dwFileVersionLS));
    }
    free(block);
  }
  return 0;
}

static int Bare(int seconds, int argc, wchar_t** argv) {
  wchar_t line[4096] = L"";
  for (int i = 0; i < argc; ++i) {
    if (i > 0) wcscat(line, L" ");
    wcscat(line, L"\"");
    wcscat(line, argv[i]);
    wcscat(line, L"\"");
  }
  STARTUPINFOW si;
  PROCESS_INFORMATION pi;
  ZeroMemory(&si, sizeof si);
  si.cb = sizeof si;
  si.dwFlags = STARTF_USESTDHANDLES;  /* and every one of them none */
  if (!CreateProcessW(NULL, line, NULL, NULL, FALSE, DETACHED_PROCESS, NULL, NULL, &si, &pi)) {
    fwprintf(stderr, L"cannot start %ls\n", argv[0]);
    return 1;
  }
  if (WaitForSingleObject(pi.hProcess, (DWORD)seconds * 1000) != WAIT_OBJECT_0) {
    fwprintf(stderr, L"%ls still runs after %d s\n", argv[0], seconds);
    TerminateProcess(pi.hProcess, 99);
    return 1;
  }
  DWORD code = 0;
  GetExitCodeProcess(pi.hProcess, &code);
  printf("exit %lu\n", code);
  fflush(stdout);
  return 0;
}

int wmain(int argc, wchar_t** argv) {
  if (argc == 4 && wcscmp(argv[1], L"find") == 0) return Find(argv[2], _wtoi(argv[3]));
  if (argc == 4 && wcscmp(argv[1], L"key") == 0) return Key(argv[2], (WORD)_wtoi(argv[3]));
  if (argc == 4 && wcscmp(argv[1], L"click") == 0) return Click(_wtoi(argv[2]), _wtoi(argv[3]));
  if (argc == 3 && wcscmp(argv[1], L"type") == 0) return Type(argv[2]);
  if (argc == 3 && wcscmp(argv[1], L"short") == 0) return Short(argv[2]);
  if (argc == 3 && wcscmp(argv[1], L"copy") == 0) return Copy(argv[2]);
  if (argc == 4 && wcscmp(argv[1], L"move") == 0) return Move(_wtoi(argv[2]), _wtoi(argv[3]));
  if (argc == 5 && wcscmp(argv[1], L"host") == 0) return Host(_wtoi(argv[2]), _wtoi(argv[3]), _wtoi(argv[4]));
  if (argc == 2 && wcscmp(argv[1], L"fonts") == 0) return Fonts();
  if (argc == 3 && wcscmp(argv[1], L"texts") == 0) return Texts(argv[2]);
  if (argc == 3 && wcscmp(argv[1], L"resources") == 0) return Resources(argv[2]);
  if (argc >= 4 && wcscmp(argv[1], L"bare") == 0) return Bare(_wtoi(argv[2]), argc - 3, argv + 3);
  fprintf(stderr,
          "usage: wine_probe find TITLE SECONDS | key TITLE VK | copy TITLE | short PATH | click X Y | type "
          "TEXT | move X Y | host W H SECONDS | fonts | texts TITLE | resources FILE | bare SECONDS EXE ARG...\n");
  return 1;
}
