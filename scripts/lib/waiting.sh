# Sourced by the build and test scripts: waits that say what they wait for
# and how long that may take, in one line when they start and every minute
# after, so that a long wait never looks like a hang.
#
# The caller sets `who` (the script's name, for the start of each line).

# Waits for the process PID; prints "still waiting for WHAT" every minute.
# Returns the process's exit status.
wait_saying() {
  local pid=$1 what=$2 may=$3 started=$SECONDS next=60
  while kill -0 "$pid" 2>/dev/null; do
    sleep 1
    if ((SECONDS - started >= next)); then
      echo "$who: still waiting for $what ($(((SECONDS - started) / 60)) min so far; $may)" >&2
      next=$((next + 60))
    fi
  done
  wait "$pid"
}

# Takes the lock on descriptor FD, saying so when another process holds it.
lock_saying() {
  local fd=$1 what=$2 may=$3
  flock -n "$fd" && return 0
  echo "$who: waiting for $what ($may)" >&2
  local started=$SECONDS
  until flock -w 60 "$fd"; do
    echo "$who: still waiting for $what ($(((SECONDS - started) / 60)) min so far; $may)" >&2
  done
}
