# What the seeded random checks run by klayout share: where their seed and
# count come from, the seed printed so that a failed run can be repeated,
# and the summary that names the seed again and keeps the drawings of a
# failed run.
import os
import random
import shutil
import sys
import time


def start(given, env, count, what="seed"):
    """The random source, seed and count of a script whose globals are
    given: -rd seed=N and -rd count=N when klayout was given them, else the
    seed from the environment variable env (or the clock) and the count
    the script's own. Returns (rng, seed, count)."""
    if "seed" in given:
        seed = int(given["seed"])
    else:
        seed = int(os.environ.get(env) or int(time.time() * 1000) % 1000000007)
    count = int(given.get("count", count))
    print("%s %d (%s=%d repeats this run)" % (what, seed, env, seed))
    return random.Random(seed), seed, count


def finish(work, done, failed, seed, more=""):
    """The summary line (more: what else the run counted); the drawings are
    kept only when a case failed."""
    print("%d of %d passed%s (seed %d)" % (done - failed, done, more, seed))
    if failed == 0:
        shutil.rmtree(work, ignore_errors=True)
    else:
        print("drawings kept in %s" % work)
    sys.exit(1 if failed else 0)
