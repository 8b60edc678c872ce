#!/usr/bin/python3
"""Times psd-tools opening a PSD file and decoding every layer's pixels, as the reference beside
bench/PsdOpenBench.cpp. Make the benchmark's file first:

    LUMATEL_PSD_BENCH_FILE=/tmp/psd-bench.psd build/bench/bench_psdopen \\
        --benchmark_filter=BM_ReadRawBytes/1
    /usr/bin/python3 tools/interop/psd_tools_open_time.py /tmp/psd-bench.psd

psd-tools runs on one thread. Prints the median of the runs, in seconds.
"""

import statistics
import sys
import time
import warnings

from psd_tools import PSDImage


def open_all(path):
    psd = PSDImage.open(path)
    pixels = 0
    for layer in psd.descendants():
        array = layer.numpy()
        if array is not None:
            pixels += array.shape[0] * array.shape[1]
    return pixels


def main():
    warnings.simplefilter("ignore")
    path = sys.argv[1]
    runs = int(sys.argv[2]) if len(sys.argv) > 2 else 3
    times = []
    for _ in range(runs):
        start = time.perf_counter()
        pixels = open_all(path)
        times.append(time.perf_counter() - start)
    print(f"psd-tools open and decode: median {statistics.median(times):.2f} s over {runs} runs "
          f"({pixels} layer pixels)")


if __name__ == "__main__":
    main()
