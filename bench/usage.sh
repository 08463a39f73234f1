# usage.sh - sourced by the benchmark scripts: with --help or -h, prints the script's own header
# (its comment lines after the first) as its usage and ends it, before it builds or runs anything.
case "${1:-}" in
  --help|-h)
    sed -n '2,/^[^#]/{/^#/s/^# \{0,1\}//p}' "$0"
    exit 0 ;;
esac
