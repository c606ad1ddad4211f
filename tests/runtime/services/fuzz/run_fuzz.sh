#!/usr/bin/env bash
# Fuzzes every parser of the runtime services for a while (60 s each by default): builds the
# fuzz targets with clang, libFuzzer and AddressSanitizer (leak checks included) into their own
# build folder, then runs each one on a corpus kept in that folder. Exits non-zero when a target
# finds a crash or a leak; the reproducer is left in the build folder.
#
#   tests/runtime/services/fuzz/run_fuzz.sh [SECONDS]     (QUARO_FUZZ_BUILD_DIR to move the build)
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
top=$(cd "$here/../../../.." && pwd)
seconds=${1:-60}
build=${QUARO_FUZZ_BUILD_DIR:-$top/build-fuzz-services}
jobs=$(( $(nproc) < 6 ? $(nproc) : 6 ))

flags="-fsanitize=address,fuzzer-no-link -fno-omit-frame-pointer -g"
cmake -S "$top" -B "$build" -G Ninja \
  -DCMAKE_C_COMPILER=clang -DCMAKE_CXX_COMPILER=clang++ -DCMAKE_BUILD_TYPE=RelWithDebInfo \
  -DCMAKE_C_FLAGS="$flags" -DCMAKE_CXX_FLAGS="$flags" \
  -DCMAKE_EXE_LINKER_FLAGS="-fsanitize=address" \
  -DQUARO_BUILD_BENCH=OFF >/dev/null
cmake --build "$build" --target services_fuzz fuzz_server_http_request -j"$jobs"

bin=$build/tests/runtime/services/fuzz
work=$build/fuzz-services
mkdir -p "$work"

# Seeds: a few well-formed inputs per target, so the fuzzer starts from the real formats.
seed() { mkdir -p "$work/corpus/$1"; printf '%b' "$3" > "$work/corpus/$1/$2"; }
seed json record '{"s":"name","i":5,"l":-7,"u":4000000000,"f":12.99,"d":0.1,"b":true,"list":[{"a":1,"b":"x","c":[1,2]}],"opt":null,"nested":{"a":2},"m":{"k":1.5},"grid":[[1],[2,3]],"k":1}'
seed json empty '{}'
seed json wrong '{"i":"7","f":null,"list":{},"nested":[1]}'
seed currency ja '\x00\x00\x00\x00\x00\x00\x29\x40ja-JP'
seed currency pt '\x00\x00\x00\x00\x00\x00\x29\x40pt-BR'
seed currency bad '\x00\x00\x00\x00\x00\x00\x29\x40zh-XX'
seed http_headers status 'HTTP/1.1 404 Not Found\r\n'
seed http_headers header 'Content-Type: application/json;charset=utf-8\r\n'
seed store_file none ''
seed http_request post 'POST /vendra/pop/award/action HTTP/1.1\r\nHost: a\r\nref-sign-count: g1\r\nContent-Length: 2\r\n\r\n{}'
seed http_request two 'GET /healthz HTTP/1.1\r\n\r\nPOST /x HTTP/1.0\r\nExpect: 100-continue\r\nContent-Length: 3\r\n\r\nabc'
seed store_file header '\x00\x10\x00\x00\x64\xff'
mkdir -p "$work/corpus/gzip"
printf '{"list":[{"Index":1,"Text":"Hello"}]}' | gzip -c > "$work/corpus/gzip/table.gz"
printf 'first' | gzip -c > "$work/corpus/gzip/two.gz"; printf 'second' | gzip -c >> "$work/corpus/gzip/two.gz"

status=0
for target in json gzip currency http_headers store_file; do
  echo "== fuzz_services_$target for ${seconds}s"
  mkdir -p "$work/artifacts/$target"
  if ! ( cd "$work" && ASAN_OPTIONS=detect_leaks=1 "$bin/fuzz_services_$target" \
      -max_total_time="$seconds" -rss_limit_mb=2048 -max_len=65536 -print_final_stats=1 \
      -artifact_prefix="$work/artifacts/$target/" "$work/corpus/$target" ); then
    echo "!! fuzz_services_$target found a problem: see $work/artifacts/$target/"
    status=1
  fi
done
echo "== fuzz_server_http_request for ${seconds}s"
mkdir -p "$work/artifacts/http_request"
if ! ( cd "$work" && ASAN_OPTIONS=detect_leaks=1 "$build/tests/server/fuzz_server_http_request" \
    -max_total_time="$seconds" -rss_limit_mb=2048 -max_len=65536 -print_final_stats=1 \
    -artifact_prefix="$work/artifacts/http_request/" "$work/corpus/http_request" ); then
  echo "!! fuzz_server_http_request found a problem: see $work/artifacts/http_request/"
  status=1
fi
exit $status
