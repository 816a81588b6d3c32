# bench/compressed.sh: the -z cases of bench/run (sourced by it; uses its corpus, measure and
# best functions and its variables).
#
# From the corpus games-$BIGNAME, made once into bench/cache/compressed/: the whole corpus as one
# .ggf.bz2, one multi-block .ggf.xz (xz -T0, blocks of the default size), one .ggf.gz, and
# the corpus in four .ggf.gz files. Each is converted with -z (default jobs) in a directory that
# holds only it, and set against the decoding alone:
#   .bz2        lbzip2 -d on every CPU (skipped, with a note, when lbzip2 is not installed)
#   .xz         xz -T0 -d
#   .gz         one zlib decode on one thread (decode_floor --plain, the converter's decoder)
#   4 x .gz     the four files decoded at once, a gzip -d for each
# Targets: within 1.5x, 1.5x, 1.2x and 1.5x of these, at most 64 MiB peak. Best of --repeat runs;
# the converter's exported games are checked against the generator's.

compressed_archive() {  # KIND SOURCE... : makes bench/cache/compressed/NAME; prints its path
  local kind=$1 out
  shift
  out=$CACHE/compressed/$kind
  mkdir -p "$out"
  local key="$GENERATOR_KEY $BIG $kind"
  if [[ -f $out/key && $(cat "$out/key") == "$key" ]]; then echo "$out"; return; fi
  rm -f "$out"/*.ggf.* "$out/key"
  local start=$SECONDS
  case $kind in
    bz2) if command -v lbzip2 >/dev/null; then cat "$@" | lbzip2 -9 >"$out/all.ggf.bz2"
         else cat "$@" | bzip2 -9 >"$out/all.ggf.bz2"; fi ;;
    xz) cat "$@" | xz -T0 >"$out/all.ggf.xz" ;;
    gz) cat "$@" | gzip -6 >"$out/all.ggf.gz" ;;
    gz4) local files=("$@") i
         for i in 0 1 2 3; do
           local part=()
           for ((k = i; k < ${#files[@]}; k += 4)); do part+=("${files[k]}"); done
           cat "${part[@]}" | gzip -6 >"$out/part$i.ggf.gz" &
         done
         wait ;;
  esac
  echo "  compressed $kind in $((SECONDS - start)) s" >&2
  echo "$key" >"$out/key"
  echo "$out"
}

compressed_cases() {
  local source=${DIR[games-$BIGNAME]} expected
  expected=$(summary "$source" complete)
  local cases=("bz2|one .ggf.bz2" "xz|one .ggf.xz (xz -T0)" "gz|one .ggf.gz" "gz4|four .ggf.gz")
  echo | tee -a "$REPORT"
  echo "Compressed archives (-z), the $BIGTEXT-game corpus games-$BIGNAME:" | tee -a "$REPORT"
  local header
  header=$(printf '%-26s %9s | %8s %8s | %-26s %8s %8s | %7s %7s' \
    archive "input MB" "conv s" "peak MiB" "decoding alone" "s" "peak MiB" ratio target)
  echo "$header" | tee -a "$REPORT"
  echo "${header//[^|]/-}" | tee -a "$REPORT"
  local entry kind what dir work reference label target
  for entry in "${cases[@]}"; do
    IFS='|' read -r kind what <<<"$entry"
    dir=$(compressed_archive "$kind" "$source"/*.ggf)
    work=$SCRATCH/z-$kind
    rm -rf "$work"
    mkdir -p "$work"
    local files=("$dir"/*.ggf.*)
    for f in "${files[@]}"; do ln -s "$f" "$work/"; done
    cat "${files[@]}" >/dev/null
    case $kind in
      bz2) target=1.5
           if command -v lbzip2 >/dev/null; then
             reference=(lbzip2 -d -c -n "$(nproc)" "${files[0]}"); label="lbzip2 -d -n $(nproc)"
           else
             reference=(); label="(no lbzip2)"
           fi ;;
      xz) target=1.5; reference=(xz -T0 -d -c "${files[0]}"); label="xz -T0 -d" ;;
      gz) target=1.2; reference=("$DECODE_FLOOR" --plain "${files[0]}"); label="one zlib decode" ;;
      gz4) target=1.5
           reference=(bash -c 'for f; do gzip -d -c "$f" >/dev/null & done; wait' - "${files[@]}")
           label="4 x gzip -d at once" ;;
    esac
    local conv="" ref="" result="" r
    for ((r = 1; r <= REPEAT; r++)); do
      measure result "$work" "$work/wthorize.out" "$WTHORIZE" -z
      best conv "$conv" "$result"
      if ((${#reference[@]})); then
        measure result "$work" /dev/null "${reference[@]}"
        best ref "$ref" "$result"
      fi
    done
    local cw cr cexit rw=0 rr=0 rexit=0 bytes exported
    read -r cw cr _ _ cexit <<<"$conv"
    [[ -n $ref ]] && read -r rw rr _ _ rexit <<<"$ref"
    bytes=$(cat "${files[@]}" | wc -c)
    exported=$(tr -d '\r' <"$work/wthorize.out" | awk '/ of games have been exported$/ {n = $1} END {print n}')
    if [[ $cexit != 0 || $exported != "$expected" ]]; then
      NOTES+=("-z $kind: the converter ended with status $cexit and exported ${exported:-0} of $expected games")
      FAILED=1
    fi
    [[ $rexit == 0 ]] || NOTES+=("-z $kind: $label ended with status $rexit")
    awk -v what="$what" -v mb="$bytes" -v cw="$cw" -v cr="$cr" -v label="$label" -v rw="$rw" \
        -v rr="$rr" -v target="$target" 'BEGIN {
      ratio = rw > 0 ? sprintf("%6.2fx", cw / rw) : "      -"
      missed = ((rw > 0 && cw / rw > target) || cr / 1024 > 64) ? "  missed" : ""
      printf "%-26s %9.1f | %8.3f %8.1f | %-26s %8.3f %8.1f | %s %6.1fx%s\n", what, mb / 1e6,
        cw, cr / 1024, label, rw, rr / 1024, ratio, target, missed }' | tee -a "$REPORT"
    ((KEEP)) || rm -rf "$work"
  done
  echo "input MB: the compressed bytes. ratio = converter / decoding alone (the target in the" | tee -a "$REPORT"
  echo "last column; \"missed\" also when the converter's peak passes 64 MiB)." | tee -a "$REPORT"
}
