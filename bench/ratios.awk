# Reads Google Benchmark console output and prints, for each BM_X / BM_X_Baseline pair with the
# same arguments, the ratio of their real times. A fixed iteration count is not an argument: a pair
# may run its sides a different number of times (a slow real-frame-rate run once, its baseline thrice).
function ns(value, unit) {
    if (unit == "ns") return value
    if (unit == "us") return value * 1e3
    if (unit == "ms") return value * 1e6
    if (unit == "s") return value * 1e9
    return value
}
/^BM_/ {
    name = $1; t = ns($2, $3)
    gsub(/\/iterations:[0-9]+/, "", name)
    base = name
    if (sub(/_Baseline/, "", base)) { baseline[base] = t } else { measured[name] = t; order[++n] = name }
}
END {
    printf "\n%-60s %14s %14s %8s\n", "pair", "time (ns)", "baseline (ns)", "ratio"
    for (i = 1; i <= n; i++) {
        k = order[i]
        if (k in baseline) printf "%-60s %14.1f %14.1f %8.2f\n", k, measured[k], baseline[k], measured[k] / baseline[k]
    }
}
