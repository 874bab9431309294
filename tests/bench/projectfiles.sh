#!/bin/sh
# Load figures of project files with qzw_cli: the import of a generated EDS of 1,000 to 8,000
# objects (about four entries each) into the example project with its check and save to the
# text form, then opening that project alone, opening, checking and saving it, and the window's
# open and File > Save of it (bench_window, when built); last the import of an EDS holding a 5
# and a 10 MB name, and the example's generation over a gen_define.h grown by 20 MB. Prints
# wall and processor seconds, peak memory per object and per object added since the size
# before, the ratio per doubling (of processor seconds, which other work on a shared machine
# disturbs least), and python canopen's import_od of the same EDS as a peer when it is
# installed. Nothing here asserts a time.
# Usage: tests/bench/projectfiles.sh BUILD_DIR [SIZES...]
set -e
build=$1
shift
[ $# -gt 0 ] || set -- 1000 2000 4000 8000
here=$(cd "$(dirname "$0")/../.." && pwd)
cli="$build/bin/qzw_cli"
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
if [ -x /usr/bin/time ]; then timed=/usr/bin/time; else echo "GNU time (Debian: time) is needed for the memory figures"; exit 1; fi
if python3 -c 'import canopen' 2>/dev/null; then peer=yes; else peer=no; fi

# Runs a command, keeps its wall seconds and peak KB in $secs and $kb; the exit code is not
# judged (the example project's check reports errors of its own).
run() {
    $timed -o "$work/time" -f '%e %M %U %S' "$@" >"$work/out" 2>&1 || true
    set -- $(tail -n 1 "$work/time")
    wall=$1
    kb=$2
    secs=$(awk -v u="$3" -v s="$4" 'BEGIN { printf "%.2f", u + s }')
}

printf '%-8s %-22s %8s %8s %10s %9s %9s %7s\n' objects step wall processor "peak MB" "KB/obj" "KB/added" ratio
for size in "$@"; do
    "$build/bin/qzw_bench" --eds "$size" "$work/gen$size.eds"
    cp "$here/examples/iodevice.zvqt" "$work/p$size.zvqt"
    for step in import open open+check+save; do
        case $step in
        import) run "$cli" -project "$work/p$size.zvqt" -import "$work/gen$size.eds" -save
                cp "$work/p$size.zvqt" "$work/saved$size.zvqt" ;;
        open) run "$cli" -project "$work/p$size.zvqt" -dbmod "$work/no-such-modifier" ;;
        open+check+save) run "$cli" -project "$work/p$size.zvqt" -save ;;
        esac
        eval "previous=\${last_$(echo $step | tr -c 'a-z\n' '_')}"
        ratio=-
        [ -n "$previous" ] && ratio=$(awk -v a="$secs" -v b="$previous" 'BEGIN { if (b > 0) printf "%.2f", a / b; else print "-" }')
        eval "last_$(echo $step | tr -c 'a-z\n' '_')=$secs"
        # Peak memory per object added since the size before: the fixed part (libraries, the
        # window-less program itself) drops out.
        eval "previous_kb=\${kb_$(echo $step | tr -c 'a-z\n' '_')}"
        added=-
        [ -n "$previous_kb" ] && added=$(awk -v k="$kb" -v p="$previous_kb" -v n="$size" -v m="$previous_size" \
            'BEGIN { if (n > m) printf "%.1f", (k - p) / (n - m); else print "-" }')
        eval "kb_$(echo $step | tr -c 'a-z\n' '_')=$kb"
        [ "$step" = import ] && last_import_wall=$wall
        printf '%-8s %-22s %8s %8s %10s %9s %9s %7s\n' "$size" "$step" "$wall" "$secs" \
            "$(awk -v k="$kb" 'BEGIN { printf "%.0f", k / 1024 }')" \
            "$(awk -v k="$kb" -v n="$size" 'BEGIN { printf "%.1f", k / n }')" "$added" "$ratio"
    done
    previous_size=$size
    # Saving what was opened stores the same bytes.
    if cmp -s "$work/saved$size.zvqt" "$work/p$size.zvqt"; then
        echo "$size      open and save wrote the same bytes"
    else
        echo "$size      open and save CHANGED the text form"
    fi
    # The window's open and File > Save of the same project, offscreen.
    if [ -x "$build/bin/bench_window" ]; then
        cp "$work/saved$size.zvqt" "$work/w$size.zvqt"
        QT_QPA_PLATFORM=offscreen "$build/bin/bench_window" "$work/w$size.zvqt" "$size" | sed "s/^/$size      /"
    fi
    if [ $peer = yes ]; then
        python3 -c "
import sys, time, canopen
start = time.perf_counter()
canopen.import_od(sys.argv[1])
seconds = time.perf_counter() - start
print('%-8s %-22s %8.2f  (import + check + save: %.2f of it)' % (sys.argv[2], 'python canopen import_od', seconds, float(sys.argv[3]) / seconds))" "$work/gen$size.eds" "$size" "$last_import_wall"
    fi
done
[ $peer = yes ] || echo "python canopen is not installed (it is no Debian package): no peer figure for the EDS import"

# A name of 5 and of 10 MB in an EDS of 1,000 objects: the import with its check and save grows
# with the name's length (ratio about 2 against the 5 MB name), not with its square.
last_long=
for mb in 5 10; do
    "$build/bin/qzw_bench" --eds-long-name "$mb" "$work/long$mb.eds"
    cp "$here/examples/iodevice.zvqt" "$work/long$mb.zvqt"
    run "$cli" -project "$work/long$mb.zvqt" -import "$work/long$mb.eds" -save
    ratio=-
    [ -n "$last_long" ] && ratio=$(awk -v a="$secs" -v b="$last_long" 'BEGIN { if (b > 0) printf "%.2f", a / b; else print "-" }')
    last_long=$secs
    printf '%-8s %-22s %8s %8s %10s %9s %9s %7s\n' 1000 "import, $mb MB name" "$wall" "$secs" \
        "$(awk -v k="$kb" 'BEGIN { printf "%.0f", k / 1024 }')" - - "$ratio"
    if grep -q "Long parameter name" "$work/long$mb.zvqt"; then
        echo "1000      the $mb MB name was saved"
    else
        echo "1000      the $mb MB name was NOT saved"
    fi
done

# The example's generation over a gen_define.h of its own and over the same file with 20 MB of
# blank lines after its #endif, which the run reads for its user-specific section.
mkdir "$work/define"
cp "$here/examples/iodevice.zvqt" "$work/define/p.zvqt"
run "$cli" -project "$work/define/p.zvqt"
run "$cli" -project "$work/define/p.zvqt"
printf '%-8s %-22s %8s %8s %10s\n' - "generate" "$wall" "$secs" "$(awk -v k="$kb" 'BEGIN { printf "%.0f", k / 1024 }')"
head -c 20000000 /dev/zero | tr '\0' '\n' >>"$work/define/gen_define.h"
run "$cli" -project "$work/define/p.zvqt"
printf '%-8s %-22s %8s %8s %10s\n' - "generate, 20 MB define" "$wall" "$secs" "$(awk -v k="$kb" 'BEGIN { printf "%.0f", k / 1024 }')"
