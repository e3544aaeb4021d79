# tests/e2e/e2e_lib.sh: the helpers every end-to-end driver shares, sourced by each of them
# (source "$(dirname "$0")/e2e_lib.sh"). A driver sets case_name and brisolet, calls e2e_begin for its
# work folder, and then uses what it needs: an Xvfb of its own, a settings folder of its own, the
# built program with its output captured, windows found by name, the designer dialog's places and
# the fixtures (settings files, bitmaps, videos) made on the spot.

# --- the case's folder and its cleanup -----------------------------------------------------------
# e2e_begin [--kill-hard] [--keep-copy | --keep-env]: makes the work folder $work (and names the
# screenshot $shot in it), starts the list $pids of processes to end, and ends them and removes the
# folder on exit. --kill-hard ends them with SIGKILL; --keep-copy copies the folder to
# $BRISOLET_E2E_KEEP when that is set (the program's output, the screenshots); --keep-env leaves the
# folder in place when $KEEP is set. A driver may define e2e_before_stop (run first) and
# e2e_after_stop (run once the processes have ended).
e2e_begin() {
  e2e_kill_signal=TERM
  e2e_keep=""
  while [ $# -gt 0 ]; do
    case "$1" in
      --kill-hard) e2e_kill_signal=KILL ;;
      --keep-copy) e2e_keep=copy ;;
      --keep-env) e2e_keep=env ;;
      *) echo "e2e_begin: unknown option $1" >&2; exit 2 ;;
    esac
    shift
  done
  work=$(mktemp -d)
  shot="$work/shot.png"
  pids=()
  trap e2e_cleanup EXIT
}

# e2e_cleanup: the exit trap e2e_begin sets.
e2e_cleanup() {
  if declare -F e2e_before_stop >/dev/null; then e2e_before_stop; fi
  local p ppid
  for p in "${pids[@]}"; do
    # Only a process that is still this script's own child: one it has waited for already has given
    # its number back, and by now the number may be another program's (another case's, run beside
    # this one; with --kill-hard it would be killed).
    ppid=$(sed -E 's/^.*\) [A-Za-z] ([0-9]+) .*$/\1/' "/proc/$p/stat" 2>/dev/null || true)
    [ "$ppid" = "$$" ] || continue
    kill -s "$e2e_kill_signal" "$p" 2>/dev/null || true
  done
  wait 2>/dev/null || true
  if declare -F e2e_after_stop >/dev/null; then e2e_after_stop; fi
  case "$e2e_keep" in
    copy) [ -n "${BRISOLET_E2E_KEEP:-}" ] && cp -r "$work" "$BRISOLET_E2E_KEEP" 2>/dev/null ;;
    env) [ -n "${KEEP:-}" ] && return 0 ;;
  esac
  rm -rf "$work" || true
}

# fail MESSAGE: reports the failure with the tail of every output file in $work, and ends the case.
fail() {
  echo "FAIL ($case_name): $*" >&2
  for f in "$work"/*.out "$work"/*.err; do
    [ -s "$f" ] && { echo "--- $f" >&2; tail -n 20 "$f" >&2; }
  done
  exit 1
}

# --- X server ------------------------------------------------------------------------------------
# start_x [--retry] [--white-root] [SCREEN OPTION...]: an Xvfb of the case's own on a free display
# (-displayfd), exported as DISPLAY. The screen options default to one screen of
# ${screen_w:-1024} x ${screen_h:-768}. The server keeps running between clients (-noreset): a reset
# when the last client leaves would refuse or close the connection of the program started next.
# --retry checks that the server answers (xdpyinfo) and starts it again, up to five times, when it
# does not (many cases start their servers at once); --white-root gives it a white root window.
start_x() {
  local retry="" flags=() attempts=1 numfile="$work/display" xp
  while [ $# -gt 0 ]; do
    case "$1" in
      --retry) retry=1; attempts=5 ;;
      --white-root) flags+=(-wr) ;;
      *) break ;;
    esac
    shift
  done
  [ $# -gt 0 ] || set -- -screen 0 "${screen_w:-1024}x${screen_h:-768}x24"
  unset XSCREENSAVER_WINDOW
  for _ in $(seq "$attempts"); do
    rm -f "$numfile"
    Xvfb -displayfd 3 "$@" "${flags[@]}" -noreset -nolisten tcp 3>"$numfile" >"$work/xvfb.out" 2>&1 &
    xp=$!
    pids+=("$xp")
    for _ in $(seq 100); do [ -s "$numfile" ] && break; sleep 0.1; done
    if [ -s "$numfile" ]; then
      export DISPLAY=":$(head -n 1 "$numfile")"
      [ -z "$retry" ] && return 0
      xdpyinfo >/dev/null 2>&1 && kill -0 "$xp" 2>/dev/null && return 0
    fi
    [ -z "$retry" ] || kill "$xp" 2>/dev/null || true
  done
  fail "Xvfb did not start"
}

# --- settings ------------------------------------------------------------------------------------
# use_config_home [--runtime] [--no-folder]: a settings folder of the case's own: XDG_CONFIG_HOME in
# $work, $settings_dir the program's folder there and $settings its settings file. --runtime gives
# the case its own XDG_RUNTIME_DIR too; --no-folder leaves the program's folder for it to make.
use_config_home() {
  local runtime="" folder=1
  while [ $# -gt 0 ]; do
    case "$1" in
      --runtime) runtime=1 ;;
      --no-folder) folder="" ;;
      *) fail "use_config_home: unknown option $1" ;;
    esac
    shift
  done
  export XDG_CONFIG_HOME="$work/config"
  if [ -n "$runtime" ]; then
    export XDG_RUNTIME_DIR="$work/runtime"
    mkdir -p "$XDG_RUNTIME_DIR" && chmod 700 "$XDG_RUNTIME_DIR"
  fi
  settings_dir="$XDG_CONFIG_HOME/brisolet"
  settings="$settings_dir/user.reg"
  [ -z "$folder" ] || mkdir -p "$settings_dir"
}

# dword N: N as a settings file's dword value.
dword() { printf 'dword:%08x' "$1"; }

# design_text KEY=VALUE...: the settings file text of a whole design under the program's key; unnamed
# values take the designer's defaults. Texts are FileName and ImageFile; every other name is an
# integer.
design_text() {
  declare -A v=(
    [FileName]="" [Vsize]=240 [Hsize]=320 [Pos]=3 [Effect]=0 [EffectSpeed]=100 [HstepF]=1 [VstepF]=1
    [CircleCenterNo]=1 [DiaMeter]=50 [DiaMeter1]=50 [CircleCenterEnabled]=0 [ElipseEnabled]=0
    [VideoImage]=1 [ImageFile]="" [ImageWidth]=0 [ImageHeight]=0
  )
  local kv name
  for kv in "$@"; do v[${kv%%=*}]=${kv#*=}; done
  printf 'REGEDIT4\n\n[HKEY_CURRENT_USER\\Software\\Quorvel\\Avi]\n'
  printf '"FileName"="%s"\n' "${v[FileName]}"
  for name in Vsize Hsize Pos Effect EffectSpeed HstepF VstepF CircleCenterNo DiaMeter DiaMeter1 \
    CircleCenterEnabled ElipseEnabled VideoImage; do
    printf '"%s"=%s\n' "$name" "$(dword "${v[$name]}")"
  done
  printf '"ImageFile"="%s"\n' "${v[ImageFile]}"
  printf '"ImageWidth"=%s\n"ImageHeight"=%s\n' "$(dword "${v[ImageWidth]}")" "$(dword "${v[ImageHeight]}")"
}

# write_design KEY=VALUE...: the settings file holds that design (as design_text) and nothing else.
write_design() { design_text "$@" >"$settings"; }

# add_mouse_sensitivity INDEX: appends the framework's mouse sensitivity index to the settings file
# (0 High, 1 Normal, 2 Low, 3 Ignore).
add_mouse_sensitivity() {
  printf '\n[HKEY_CURRENT_USER\\Software\\Microsoft\\Windows\\CurrentVersion\\Screen Savers]\n"MouseThresholdIndex"=dword:%08x\n' \
    "$1" >>"$settings"
}

# --- fixtures ------------------------------------------------------------------------------------
# make_bitmap FILE [TOP_LEFT TOP_RIGHT BOTTOM_LEFT BOTTOM_RIGHT]: a 100 x 80 bitmap, 24 bits a pixel
# and uncompressed, in four quadrants of those colours (default red, green / blue, yellow).
make_bitmap() {
  convert -size 100x80 xc:black \
    -fill "${2:-#ff0000}" -draw 'rectangle 0,0 49,39' -fill "${3:-#00ff00}" -draw 'rectangle 50,0 99,39' \
    -fill "${4:-#0000ff}" -draw 'rectangle 0,40 49,79' -fill "${5:-#ffff00}" -draw 'rectangle 50,40 99,79' \
    -type TrueColor "BMP3:$1" || fail "no bitmap"
}

# make_video FILE [CODEC]: an AVI of 160 x 120 at 10 frames a second, one second of red and then one
# of blue, in CODEC (default mjpeg, at quality 2; msvideo1 takes no quality).
make_video() {
  local codec=${2:-mjpeg} extra=(-q:v 2)
  [ "$codec" = msvideo1 ] && extra=()
  ffmpeg -v error -y -f lavfi -i "color=c=red:s=160x120:r=10:d=1" \
    -f lavfi -i "color=c=blue:s=160x120:r=10:d=1" \
    -filter_complex '[0:v][1:v]concat=n=2:v=1[v]' -map '[v]' -c:v "$codec" "${extra[@]}" "$1" \
    >"$work/ffmpeg.out" 2>&1 || fail "no video"
}

# expect_dword NAME VALUE: fails unless the settings file holds value NAME as dword VALUE (decimal).
expect_dword() {
  local want
  want=$(printf '"%s"=dword:%08x' "$1" "$2")
  grep -qxF "$want" "$settings" || fail "the settings hold $(grep "^\"$1\"=" "$settings" || echo nothing), expected $want"
}

# --- the program ---------------------------------------------------------------------------------
# start_app ARG...: the built program ($brisolet) in the background, its output in $work/app.out and
# app.err; its process id is $app_pid.
app_pid=""
start_app() {
  "$brisolet" "$@" >"$work/app.out" 2>"$work/app.err" &
  app_pid=$!
  pids+=("$app_pid")
}

# expect_exit_0 [SECONDS [PID]]: waits up to SECONDS (default 10) for the program (or process PID)
# to end; fails unless it ended by itself, with no signal, with exit code 0.
expect_exit_0() {
  local limit=${1:-10} pid=${2:-$app_pid}
  for _ in $(seq $((limit * 10))); do
    kill -0 "$pid" 2>/dev/null || break
    sleep 0.1
  done
  kill -0 "$pid" 2>/dev/null && fail "brisolet still runs after ${limit}s (a hang)"
  local rc=0
  wait "$pid" || rc=$?
  [ "$rc" -lt 128 ] || fail "brisolet was ended by signal $((rc - 128)) (a crash)"
  [ "$rc" -eq 0 ] || fail "brisolet exit code $rc, expected 0"
}

# expect_running WHAT: fails, saying WHAT, unless the program still runs.
expect_running() {
  kill -0 "$app_pid" 2>/dev/null || fail "brisolet ended: $1"
}

# --- windows -------------------------------------------------------------------------------------
# visible NAME: the id of the first visible window named exactly NAME, or nothing.
visible() { xdotool search --onlyvisible --name "^$1\$" 2>/dev/null | head -n 1 || true; }

# wait_window NAME [SECONDS]: prints the id of the first visible window named exactly NAME, waiting
# up to SECONDS (default 10); fails if the program ends first or no such window comes.
wait_window() {
  local id="" limit=${2:-10}
  for _ in $(seq $((limit * 10))); do
    id=$(visible "$1")
    [ -n "$id" ] && break
    kill -0 "$app_pid" 2>/dev/null || fail "brisolet ended before window '$1' appeared"
    sleep 0.1
  done
  [ -n "$id" ] || fail "no window named '$1'"
  echo "$id"
}

# wait_gone NAME: waits up to 5 s until no visible window is named exactly NAME.
wait_gone() {
  for _ in $(seq 50); do
    [ -z "$(visible "$1")" ] && return 0
    sleep 0.1
  done
  fail "window '$1' is still there"
}

# geometry_of WINDOW: prints "X Y W H" of the window on the screen.
geometry_of() {
  xwininfo -id "$1" | awk '/Absolute upper-left X/{x=$4} /Absolute upper-left Y/{y=$4}
    /^  Width/{w=$2} /^  Height/{h=$2} END{print x, y, w, h}'
}

# start_host_window WIDTH HEIGHT: the stand-in host window ($xhost, tests/e2e/StandInHost.cpp) of
# that size; its id is $host_id, and it reads commands from fd 7.
host_id=""
start_host_window() {
  [ -x "$xhost" ] || fail "no host program given"
  mkfifo "$work/host.in"
  "$xhost" "$1" "$2" <"$work/host.in" >"$work/host.out" 2>"$work/host.err" &
  pids+=($!)
  exec 7>"$work/host.in"
  for _ in $(seq 100); do [ -s "$work/host.out" ] && break; sleep 0.1; done
  host_id=$(head -n 1 "$work/host.out")
  [ -n "$host_id" ] || fail "the host window did not come"
}

# choose_file PATH: types a full path into the open file dialog's name field and accepts it; fails
# unless the dialog closes.
choose_file() {
  local chooser
  chooser=$(wait_window Open)
  sleep 0.5
  # The dialog takes the keyboard focus itself (its name field has it); the keys go to the focus,
  # as a user's typing does.
  timeout 3 xdotool windowfocus --sync "$chooser" 2>/dev/null || true
  xdotool type --delay 20 "$1"
  xdotool key Return
  for _ in $(seq 50); do
    [ -z "$(visible Open)" ] && return 0
    sleep 0.1
  done
  fail "the file dialog did not close"
}

# --- screenshots and pixels ----------------------------------------------------------------------
# take_shot [WINDOW]: a screenshot of the window (default root, the whole screen) into $shot.
take_shot() { import -window "${1:-root}" "$shot" 2>/dev/null || fail "no screenshot"; }

# pixel_of PICTURE X Y [down]: "R G B" (0 to 255) of that pixel of the picture, each channel rounded
# to the nearest value, or rounded down with "down".
pixel_of() {
  local half="+0.5"
  [ "${4:-}" = down ] && half=""
  convert "$1" -format "%[fx:int(255*p{$2,$3}.r$half)] %[fx:int(255*p{$2,$3}.g$half)] %[fx:int(255*p{$2,$3}.b$half)]" info:
}

# expect_pixel X Y R G B: fails unless the pixel at X Y of $shot has exactly that colour.
expect_pixel() {
  local got
  got=$(pixel_of "$shot" "$1" "$2")
  [ "$got" = "$3 $4 $5" ] || fail "pixel at ($1, $2) is ($got), expected ($3 $4 $5)"
}

# is_colour PICTURE X Y R G B: true when each channel of that pixel (rounded down) is within 60 of
# the wanted one.
is_colour() {
  local r g b
  read -r r g b <<<"$(pixel_of "$1" "$2" "$3" down)"
  local dr=$((r - $4)) dg=$((g - $5)) db=$((b - $6))
  [ ${dr#-} -le 60 ] && [ ${dg#-} -le 60 ] && [ ${db#-} -le 60 ]
}

# --- the designer dialog's places ----------------------------------------------------------------
# The page control stands at (4, 4) of the dialog's client area; with the dialog's font and style a
# page's client area starts at (6, 24). Page positions are those of the form description. $dialog is
# the dialog's window; $tab_pause is how long click_tab waits after the click it makes.
page_x=6
page_y=24
declare -A tab_x=([General]=32 [Video]=84 [Effects]=134 [Image]=185 [Information]=245 [File]=299)
tab_y=14
tab_pause=0
dialog=""

# click_at X Y: a click at that place of the dialog's client area.
click_at() {
  xdotool mousemove --window "$dialog" "$1" "$2" click 1
  sleep 0.3
}
# click_tab PAGE: a click on the tab of that page (General, Video, Effects, Image, Information, File).
click_tab() { click_at "${tab_x[$1]}" "$tab_y"; sleep "$tab_pause"; }
# click_on_page X Y: a click at that place of the page's client area.
click_on_page() { click_at $((page_x + $1)) $((page_y + $2)); }
