#!/usr/bin/python3
"""Raw and adjusted propensities over a grid of probabilities and small networks.

Prints one line per case: the hidden weights, hidden biases and output weights (each a
space-separated list), the output bias, the probability, whether the prediction is the flag's
true category (1) or the other (0), then the raw and the adjusted propensity, fields separated
by ";". Reals are written with 17 significant digits.
"""
import numpy as np

NETWORKS = [
    ([2.0], [-1.0], [0.5], 0.1),
    ([1.5, -0.75], [0.25, 0.5], [0.8, -1.2], -0.05),
    ([0.3, 4.0, -2.5], [-0.1, -2.0, 1.25], [1.0, 0.125, -0.6], 0.4),
    ([], [], [], 0.3),
]
PROBABILITIES = [0.0, 0.05, 0.2, 0.5, 0.8, 0.9375, 1.0]


def text(values):
    return " ".join(repr(float(v)) for v in values)


def main():
    print("# hidden weights;hidden biases;output weights;output bias;probability;match;raw;adjusted")
    for hw, hb, ow, bias in NETWORKS:
        for p in PROBABILITIES:
            for match in (1, 0):
                raw = p if match else 1.0 - p
                s = 0.0
                for w, b, o in zip(np.array(hw), np.array(hb), np.array(ow)):
                    s = s + o * np.tanh(w * raw + b)
                adjusted = bias + s
                print(";".join([text(hw), text(hb), text(ow), repr(float(bias)), repr(float(p)), str(match),
                                "%.17g" % raw, "%.17g" % adjusted]))


if __name__ == "__main__":
    main()
