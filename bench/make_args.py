"""The command line of the benchmarks' drawing makers, read one way for all:
the words that must be given, then the words that may follow, each with
its default. A word missing, one too many, or a number that is none stops
the maker with its usage line instead of a traceback."""
import sys


def make_args(usage, need, more=()):
    """sys.argv's words after the maker's name. need: the converters (str,
    int) of the words that must be given; more: the defaults of the words
    that may follow, in order: an int default takes a number, a str default
    is a flag word, True when given as that word (False when left out).
    Returns the values, the given words' first."""
    words = sys.argv[1:]
    if not len(need) <= len(words) <= len(need) + len(more):
        sys.exit("usage: %s" % usage)
    values = []
    try:
        for conv, word in zip(need, words):
            values.append(conv(word))
        for k, default in enumerate(more):
            word = words[len(need) + k] if len(need) + k < len(words) else None
            if isinstance(default, str):
                if word not in (None, default):
                    raise ValueError(word)
                values.append(word == default)
            else:
                values.append(default if word is None else type(default)(word))
    except ValueError:
        sys.exit("usage: %s" % usage)
    return values
