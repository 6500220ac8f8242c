#!/usr/bin/python3
"""Model of the index sort (median-of-three quicksort, a stack of 11 ranges,
insertion sort for ranges of at most 7 elements), written from its
description. Usage: sort_model.py SEED COUNT. Prints COUNT lines
"<list> ; <permutation>" of random lists with duplicates, N 1 to 1000."""
import random
import sys


def sort_indices(values):
    n = len(values)
    idx = list(range(n))

    def cmp(a, b):
        return (values[a] > values[b]) - (values[a] < values[b])

    def insertion(first, last):
        for i in range(first, last + 1):
            v = idx[i]
            j = i
            while j > first and cmp(idx[j - 1], v) > 0:
                idx[j] = idx[j - 1]
                j -= 1
            idx[j] = v

    def split(first, last):
        mid = (first + last) // 2
        if cmp(idx[first], idx[mid]) < 0:
            small, large = first, mid
        else:
            small, large = mid, first
        if cmp(idx[last], idx[small]) <= 0:
            pivot = small
        elif cmp(idx[last], idx[large]) <= 0:
            pivot = last
        else:
            pivot = large
        idx[pivot], idx[first] = idx[first], idx[pivot]
        pv = idx[first]
        i, j = first, last + 1
        while True:
            j -= 1
            while cmp(idx[j], pv) > 0:
                j -= 1
            i += 1
            while i < last and cmp(idx[i], pv) < 0:
                i += 1
            idx[i], idx[j] = idx[j], idx[i]
            if not i < j:
                break
        idx[i], idx[j] = idx[j], idx[i]
        idx[first], idx[j] = idx[j], idx[first]
        return j

    stack = [(0, n - 1)]
    deepest = 1
    while stack:
        first, last = stack.pop()
        while True:
            if last - first <= 6:
                insertion(first, last)
                break
            p = split(first, last)
            if last - p < p - first:
                stack.append((first, p - 1))
                if p == last:
                    break
                first = p + 1
            else:
                stack.append((p + 1, last))
                last = p - 1
            deepest = max(deepest, len(stack))
    assert deepest <= 11
    return idx


def main():
    rng = random.Random(int(sys.argv[1]))
    for _ in range(int(sys.argv[2])):
        n = rng.choice([1, 7, 8, 10, 50, 333, 999, 1000, rng.randint(1, 1000)])
        values = [rng.randint(-n // 3, n // 3) for _ in range(n)]
        print(" ".join(map(str, values)), ";", " ".join(map(str, sort_indices(values))))


main()
