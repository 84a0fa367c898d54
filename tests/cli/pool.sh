# Sourced by the test scripts that run several tavik runs at once: at most
# $pool_size jobs run at a time, and a new one starts as soon as any ends,
# so that the processors a test declares to ctest (PROCESSORS) stay busy.
# pool_failed becomes 1 once a job has failed. The scripts start no other
# background jobs.
pool_size=4 pool_running=0 pool_failed=0
pool_run() {  # command [arguments...]
    "$@" &
    pool_running=$((pool_running + 1))
    if [ "$pool_running" -ge "$pool_size" ]; then
        wait -n || pool_failed=1
        pool_running=$((pool_running - 1))
    fi
}
pool_wait() {
    while [ "$pool_running" -gt 0 ]; do
        wait -n || pool_failed=1
        pool_running=$((pool_running - 1))
    done
}
