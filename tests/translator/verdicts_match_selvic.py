#!/usr/bin/env python3
"""Translates Boolean ec programs with trandel and checks that each ta file
means the program selvic verifies.

   verdicts_match_selvic.py TRANDEL SELVIC TACHECK

The programs come from fixed seeds: memories, first-instant flags, a flow on
the clock c with pre, -> and current, nested current, locals, at-most-one and
nor, a property that is sometimes on the clock c, and assertions, some on c.
Every produced file must pass the ta checker. The ta program is then explored
state by state (inputs enumerated, locals evaluated, transitions applied) from
the states its initial condition allows, with every Boolean memory false at
first as the verifier takes it; the invariant must hold in every reachable
state under the assertion exactly when selvic answers "TRUE PROPERTY".
"""
import itertools
import os
import random
import re
import subprocess
import sys
import tempfile

SEEDS = range(1, 121)


# ---- a reader of the Boolean ta files the translator writes ----

BINARY = {"=>": 2, "or": 3, "and": 4, "=": 6, "eq": 6, "<>": 6, "xor": 6}


class Reader:
    def __init__(self, text):
        self.toks = re.findall(r"[A-Za-z][A-Za-z0-9_]*|\d+|=>|>=|<=|<>|[()=;,:'#<>*/+-]", text)
        self.i = 0

    def peek(self):
        return self.toks[self.i] if self.i < len(self.toks) else None

    def take(self, want=None):
        tok = self.toks[self.i]
        if want is not None and tok != want:
            raise ValueError("expected %s, found %s" % (want, tok))
        self.i += 1
        return tok

    def expr(self, least=1):
        left = self.prefix()
        while True:
            level = BINARY.get(self.peek(), 0)
            if level == 0 or level < least:
                return left
            op = self.take()
            left = (op, left, self.expr(level if level == 2 else level + 1))

    def prefix(self):
        tok = self.take()
        if tok == "not":
            return ("not", self.expr(6))
        if tok == "(":
            inner = self.expr()
            self.take(")")
            return inner
        if tok == "if":
            c = self.expr()
            self.take("then")
            a = self.expr()
            self.take("else")
            return ("if", c, a, self.expr())
        if tok in ("true", "false"):
            return tok == "true"
        return ("var", tok)

    def names(self):
        found = []
        while self.peek() not in (None, "input", "local", "definition", "transition"):
            group = [self.take()]
            while self.peek() == ",":
                self.take()
                group.append(self.take())
            self.take(":")
            if self.take() != "bool":
                raise ValueError("not a Boolean program")
            self.take(";")
            found += group
        return found

    def equations(self, primed, stop):
        eqs = {}
        while self.peek() != stop:
            name = self.take()
            if primed:
                self.take("'")
            self.take("=")
            eqs[name] = self.expr()
            self.take(";")
        return eqs

    def program(self):
        p = {"state": [], "input": [], "local": [], "definition": {}, "assertion": True}
        while self.peek() is not None:
            section = self.take()
            if section in ("state", "input", "local"):
                p[section] = self.names()
            elif section == "definition":
                p[section] = self.equations(False, "transition")
            elif section == "transition":
                p[section] = self.equations(True, "initial")
            else:
                p[section] = self.expr()
                self.take(";")
        return p


def value(e, env):
    if isinstance(e, bool):
        return e
    if e[0] == "var":
        return env[e[1]]
    if e[0] == "not":
        return not value(e[1], env)
    if e[0] == "if":
        return value(e[2], env) if value(e[1], env) else value(e[3], env)
    a, b = value(e[1], env), value(e[2], env)
    return {"and": a and b, "or": a or b, "=>": (not a) or b, "=": a == b, "eq": a == b,
            "<>": a != b, "xor": a != b}[e[0]]


def holds(text):
    p = Reader(text).program()
    states, inputs = p["state"], p["input"]

    def with_locals(env):
        todo = dict(p["definition"])
        while todo:  # each round defines the locals whose operands are known
            for name, e in list(todo.items()):
                try:
                    env[name] = value(e, env)
                    del todo[name]
                except KeyError:
                    pass
        return env

    starts = []
    for bits in itertools.product([False, True], repeat=len(states)):
        env = dict(zip(states, bits))
        if any(env[v] for v in states if re.fullmatch(r"b\d+(_\d+)?", v)):
            continue
        if value(p["initial"], env):
            starts.append(bits)
    seen, todo = set(starts), list(starts)
    while todo:
        now = dict(zip(states, todo.pop()))
        for bits in itertools.product([False, True], repeat=len(inputs)):
            env = with_locals(dict(now, **dict(zip(inputs, bits))))
            if not value(p["assertion"], env):
                continue
            if not value(p["invariant"], env):
                return False
            nxt = tuple(value(p["transition"][v], env) for v in states)
            if nxt not in seen:
                seen.add(nxt)
                todo.append(nxt)
    return True


# ---- the programs ----

def program(rand):
    def expr(depth, names, on_c=False):
        if depth == 0 or rand.random() < 0.25:
            return rand.choice(names)
        sub = lambda: expr(depth - 1, names, on_c)
        k = rand.randrange(12)
        if k == 0:
            return "(not %s)" % sub()
        if k <= 4:
            return "(%s %s %s)" % (sub(), rand.choice(["and", "or", "xor", "=", "<>", "=>"]), sub())
        if k == 5:
            return "(if %s then %s else %s)" % (sub(), sub(), sub())
        if k == 6 and not on_c:
            return "(pre %s)" % sub()
        if k == 7:
            return "(%s -> %s)" % (sub(), sub())
        if k == 8:
            return "#(%s, %s, %s)" % (sub(), sub(), sub())
        if k == 9:
            return "nor(%s, %s)" % (sub(), sub())
        if k == 10 and not on_c:
            if rand.random() < 0.5:
                return "(false or (current m))"
            return "(current (current ((%s) when c)))" % sub()
        if k == 11 and not on_c:
            return "(pre %s)" % rand.choice(names + ["true", "false"])
        return rand.choice(names)

    on_c = expr(2, ["a", "b", "c"], True)
    body = ["m = " + rand.choice(["(%s) when c" % on_c, "((%s) when c) -> pre m" % on_c,
                                  "(false when c) -> (pre m) = ((%s) when c)" % on_c]) + ";"]
    names = ["a", "b"]
    for local in ("l1", "l2", "l3"):
        body.append("%s = %s;" % (local, expr(3, names)))
        names.append(local)
    prop = "%s or %s or %s" % (expr(3, names), expr(3, names), expr(2, names))
    if rand.random() < 0.3:
        body.append("ok = (%s) when c;" % prop)
        out = "(ok : bool) when c"
    else:
        body.append("ok = %s;" % prop)
        out = "ok : bool"
    for _ in range(rand.randrange(3) if rand.random() < 0.3 else 0):
        if rand.random() < 0.3:
            body.append("assert (%s) when c;" % expr(2, ["a", "b"]))
        else:
            body.append("assert %s;" % expr(2, names))
    return ("node z (a, b, c : bool) returns (%s);\n"
            "var (m : bool) when c; l1, l2, l3 : bool;\nlet\n  %s\ntel\n" % (out, "\n  ".join(body)))


def main():
    trandel, selvic, tacheck = (os.path.abspath(p) for p in sys.argv[1:4])
    with tempfile.TemporaryDirectory() as work:
        os.chdir(work)
        fails, compared = compare(trandel, selvic, tacheck)
        os.chdir("/")
    print("%d verdicts compared, %d failures" % (compared, fails))
    sys.exit(1 if fails or compared == 0 else 0)


def compare(trandel, selvic, tacheck):
    fails = compared = 0
    for seed in SEEDS:
        text = program(random.Random(seed))
        with open("z.ec", "w") as f:
            f.write(text)
        for args in ([], ["-opt"]):
            if os.path.exists("z.ta"):
                os.remove("z.ta")
            run = subprocess.run([trandel, "z.ec"] + args, capture_output=True, text=True)
            if run.returncode != 0:
                print("seed %d %s: trandel failed:\n%s%s" % (seed, args, text, run.stderr))
                fails += 1
                continue
            check = subprocess.run([tacheck, "z.ta"], capture_output=True, text=True)
            if check.returncode != 0:
                print("seed %d %s: %s" % (seed, args, check.stderr))
                fails += 1
                continue
            verdict = subprocess.run([selvic, "z.ec"], capture_output=True, text=True).returncode
            if verdict not in (0, 255):
                continue  # no verdict, e.g. assertions that are not causal
            compared += 1
            with open("z.ta") as f:
                if holds(f.read()) != (verdict == 0):
                    print("seed %d %s: selvic says %s\n%s" % (seed, args, verdict == 0, text))
                    fails += 1
    return fails, compared


main()
