# Sourced by scripts/windows-deps and scripts/linux-deps: fetching Debian's
# pinned source packages and building them side by side into one prefix.
# The caller sets `sources` ("NAME VERSION [orig]" entries), `prefix`,
# `work`, a `fail` function and one `build_NAME` function per package.

# Debian's source entries beside the machine's binary ones, same suites, and
# their indexes fetched. Run before any `apt-get source`: by `scripts/setup`
# before the builds start, and again by each build of these libraries for a
# run of its own. The indexes, not the entries' file, say it is done: an
# update that was stopped half-way leaves the file without them. Two builds
# side by side take turns, so that neither reads the indexes while the other
# is still fetching them.
source_indexes() {
  local src_list=/etc/apt/sources.list.d/sns-desktop-src.sources
  local lists=/var/lib/apt/lists/deb.debian.org_debian_dists_bookworm_main_source_Sources
  local sudo_cmd=() fd
  [[ $(id -u) -eq 0 ]] || sudo_cmd=(sudo)
  compgen -G "$lists*" >/dev/null && return 0
  mkdir -p /var/cache/sns-desktop
  exec {fd}>/var/cache/sns-desktop/.sources.lock
  lock_saying "$fd" "Debian's source indexes, fetched by another build" "it takes under a minute"
  if ! compgen -G "$lists*" >/dev/null; then
    [[ -f $src_list ]] || "${sudo_cmd[@]}" tee "$src_list" >/dev/null <<'EOF'
# Debian source packages for scripts/windows-deps and scripts/linux-deps (same suites as debian.sources).
Types: deb-src
URIs: http://deb.debian.org/debian
Suites: bookworm bookworm-updates
Components: main
Signed-By: /usr/share/keyrings/debian-archive-keyring.gpg

Types: deb-src
URIs: http://deb.debian.org/debian-security
Suites: bookworm-security
Components: main
Signed-By: /usr/share/keyrings/debian-archive-keyring.gpg
EOF
    echo "${who:-setup}: fetching Debian's source indexes (under a minute)" >&2
    "${sudo_cmd[@]}" apt-get update -qq
    compgen -G "$lists*" >/dev/null || { echo "${who:-setup}: apt-get update fetched no source index" >&2; exit 1; }
  fi
  exec {fd}>&-
}

# Fetches every entry of `sources` that is not built yet into $work/src/NAME.
# "orig" marks a package whose Debian diff the archive mirror does not
# serve: its upstream tarball, checked against the .dsc, is used as it is.
fetch_sources() {
  source_indexes
  rm -rf "$work"
  mkdir -p "$work/src"
  chown _apt "$work/src" 2>/dev/null || true
  local entry name version mode dsc orig
  for entry in "${sources[@]}"; do
    read -r name version mode <<<"$entry"
    [[ -f $prefix/.built-$name ]] && continue
    (
      cd "$work/src"
      if [[ $mode == orig ]]; then
        apt-get source -qq --download-only "$name=$version" >/dev/null 2>&1 || true
        dsc=$(ls "${name}_${version#*:}.dsc" 2>/dev/null) || fail "$name $version: no .dsc"
        # The orig tarball's line in the .dsc's Checksums-Sha256.
        orig=$(awk '/^Checksums-Sha256:/{s=1;next} /^[^ ]/{s=0} s && $3 ~ /orig\.tar/ {print $3}' "$dsc")
        [[ -n $orig && -f $orig ]] || fail "$name $version: upstream tarball not fetched"
        awk '/^Checksums-Sha256:/{s=1;next} /^[^ ]/{s=0} s && $3 ~ /orig\.tar/ {print $1"  "$3}' "$dsc" |
          sha256sum -c --quiet - || fail "$name $version: upstream tarball checksum"
        mkdir "$name" && tar -xf "$orig" -C "$name" --strip-components=1
      else
        apt-get source -qq "$name=$version" >"$prefix/logs/fetch-$name.log" 2>&1 ||
          { cat "$prefix/logs/fetch-$name.log" >&2; fail "apt-get source $name=$version failed"; }
        local got
        got=$(dpkg-parsechangelog -l "$(ls -d "$name"-*/)/debian/changelog" -S Version)
        [[ $got == "$version" ]] || fail "$name: archive gave $got, pinned $version"
        mv "$(ls -d "$name"-*/)" "$name"
      fi
    ) || exit 1
  done
}

# Runs one package's build_NAME in the background; its log goes to
# logs/NAME.log, ending with the time it took, and a stamp marks it built,
# so a run that stopped half-way goes on where it stopped.
declare -A pid
start() {
  local name=$1
  [[ -f $prefix/.built-$name ]] && return 0
  (
    cd "$work/src/$name"
    TIMEFORMAT="$name: built in %R s wall, %U s user, %S s system"
    time "build_$name" && touch "$prefix/.built-$name"
  ) >"$prefix/logs/$name.log" 2>&1 &
  pid[$name]=$!
}
# The packages whose builds still run.
building() {
  local name names=()
  for name in "${!pid[@]}"; do
    kill -0 "${pid[$name]}" 2>/dev/null && names+=("$name")
  done
  echo "${names[*]}"
}
# Waits for the named builds, saying every minute which still run; the first
# that failed ends the run with its log. `cold_time` says how long a whole
# cold build takes.
finish() {
  local name next=$((SECONDS - started + 60))
  for name; do
    [[ -n ${pid[$name]:-} ]] || continue
    while kill -0 "${pid[$name]}" 2>/dev/null; do
      sleep 1
      if ((SECONDS - started >= next)); then
        echo "$who: still building $(building) ($(((SECONDS - started) / 60)) min so far; $cold_time)" >&2
        next=$((next + 60))
      fi
    done
    if ! wait "${pid[$name]}"; then
      # The other builds are let finish, so that a second run has less to do.
      wait || true
      tail -n 40 "$prefix/logs/$name.log" >&2
      fail "$name failed to build; its log: $prefix/logs/$name.log"
    fi
  done
}
