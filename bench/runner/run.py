#!/usr/bin/env python3
"""Runs tavik configurations and the peer clasp on the real instances.

Every run gets a wall-clock limit enforced by SIGTERM (SIGKILL 10 s later if
the process is still alive), every answer is judged by the test-side checker
(with --optimum where known.tsv holds a proven optimum), and the results are
written as Markdown tables: per solver one row per instance (status, final
cost, time of the first and of the last "o" line, total time, score, check
verdict) and a summary with the average score.

The score of a run on an instance is (1 + best known cost) / (1 + cost
found), 0 without a cost; the best known cost is the smaller of known.tsv's
value (an optimum, best known cost or upper bound) and the best cost any run
of the table found. Instances without an objective (decision problems) get
no score.

Results are kept per solver and limit under --cache, so a later table can
reuse the peer's runs instead of repeating them (--fresh runs them again).
Run with --help for the options.
"""

import argparse
import concurrent.futures
import gzip
import json
import os
import re
import shlex
import signal
import subprocess
import sys
import threading
import time

HERE = os.path.dirname(os.path.abspath(__file__))
REPO = os.path.dirname(os.path.dirname(HERE))
# The shared instance folder: $TAVIK_INSTANCES_DIR, else the one beside the
# checkout (the same default as the CMake cache variable of that name).
INSTANCES = os.environ.get('TAVIK_INSTANCES_DIR') or os.path.join(os.path.dirname(REPO), 'shared', 'instances')
CLASP_MAX_WEIGHT = 2**31 - 1


# ---------------------------------------------------------------------------
# Instances and their known values

class Instance:
    def __init__(self, path, kind, known, weighted):
        self.path = path
        self.kind = kind  # wcnf, opb or cnf
        self.name = os.path.basename(path)
        self.known = known  # raw known.tsv entry, or None
        self.weighted = weighted  # True, False or None (unknown)
        self.optimum = None  # proven optimum as text for --optimum, or None
        self.best = None  # best known cost (int), or None
        self.has_objective = True


def known_key(name):
    return name[:-3] if name.endswith('.gz') else name


def read_known(folder):
    rows = {}
    path = os.path.join(folder, 'known.tsv')
    if not os.path.exists(path):
        return rows
    with open(path) as f:
        for line in f:
            if line.startswith('#') or not line.strip():
                continue
            fields = line.rstrip('\n').split('\t')
            rows[fields[0]] = fields[1:]
    return rows


def opb_has_objective(path):
    with open(path, errors='replace') as f:
        for line in f:
            s = line.strip()
            if s.startswith('*') or not s:
                continue
            return s.startswith('min:')
    return False


def shown_path(path):
    """A path as the tables show it: relative to the checkout when it lies
    beside or inside it, so that a table does not name one machine's folders."""
    rel = os.path.relpath(os.path.abspath(path), REPO)
    return rel if not rel.startswith(os.pardir + os.sep + os.pardir) else path


def load_instances(root, kinds, pattern):
    out = []
    for kind in kinds:
        folder = os.path.join(root, kind)
        if not os.path.isdir(folder):
            continue
        known = read_known(folder)
        for name in sorted(os.listdir(folder)):
            if name == 'known.tsv' or name.endswith('.md'):
                continue
            if pattern and not re.search(pattern, name):
                continue
            row = known.get(known_key(name))
            entry = row[0] if row else None
            weighted = None
            family = ''
            if row and len(row) >= 3:
                weighted = row[1] == 'weighted'
                family = row[2]
            if kind == 'cnf':
                weighted = False
            inst = Instance(os.path.join(folder, name), kind, entry, weighted)
            if kind == 'opb':
                inst.has_objective = opb_has_objective(inst.path)
            interpret_known(inst, family)
            out.append(inst)
    return out


def interpret_known(inst, family):
    """Sets the proven optimum and the best known cost from known.tsv.

    An integer is a proven optimum for OPB and for the framed WCNF files; for
    MaxSAT Evaluation files it is only the best cost known. CNF files are
    solved as MaxSAT with every clause soft: SAT means optimum 0."""
    k = inst.known
    if k is None or k == '-':
        return
    if k == 'UNSAT':
        # An unsatisfiable CNF read as all-soft MaxSAT has an optimum of at
        # least 1, not known here.
        if inst.kind != 'cnf':
            inst.optimum = 'UNSAT'
        return
    if k == 'SAT':
        inst.optimum = '0'
        inst.best = 0
        return
    if re.fullmatch(r'-?\d+', k):
        v = int(k)
        if v < 0:
            return  # no solution known
        inst.best = v
        if not family.startswith('MSE'):
            inst.optimum = k
        return
    m = re.search(r'ub(\d+)', k)
    if m:
        inst.best = int(m.group(1))


# ---------------------------------------------------------------------------
# Conversion for clasp: old-format WCNF without gzip, OPB with ">=" and "="

def open_text(path):
    if path.endswith('.gz'):
        return gzip.open(path, 'rt', errors='replace')
    return open(path, errors='replace')


def convert_wcnf(src, dst, all_soft=False):
    """Writes src (old or new WCNF, plain CNF read as all-soft, gzip or not)
    as old-format WCNF with top = sum of soft weights + 1. Returns None, or
    the reason why clasp cannot take the file."""
    hard, soft = [], []
    nvars = 0
    mode = 'new'  # new: weight or "h" first; old: weight first, top given; cnf: no weight
    top = None
    with open_text(src) as f:
        for line in f:
            s = line.strip()
            if not s or s[0] in 'c%':
                continue
            if s[0] == 'p':
                t = s.split()
                if len(t) >= 2 and t[1] == 'cnf':
                    mode = 'cnf'
                elif len(t) >= 2 and t[1] == 'wcnf':
                    mode = 'old'
                    top = int(t[4]) if len(t) >= 5 else 2**64 - 1
                continue
            t = s.split()
            if mode == 'cnf' or all_soft:
                w, lits = 1, t
            elif t[0] == 'h':
                w, lits = None, t[1:]
            else:
                w, lits = int(t[0]), t[1:]
                if mode == 'old' and w == top:
                    w = None
            if lits and lits[-1] == '0':
                lits = lits[:-1]
            elif mode == 'cnf' and not lits:
                continue
            for x in lits:
                nvars = max(nvars, abs(int(x)))
            if w is None:
                hard.append(lits)
            elif w > 0:
                soft.append((w, lits))
    total = sum(w for w, _ in soft)
    new_top = total + 1
    if new_top > CLASP_MAX_WEIGHT:
        return 'weights beyond 32 bits'
    with open(dst, 'w') as f:
        f.write('p wcnf %d %d %d\n' % (nvars, len(hard) + len(soft), new_top))
        for lits in hard:
            f.write('%d %s 0\n' % (new_top, ' '.join(lits)))
        for w, lits in soft:
            f.write('%d %s 0\n' % (w, ' '.join(lits)))
    return None


def convert_opb(src, dst):
    """Rewrites every "<=" constraint as ">=" with negated coefficients and
    right-hand side, and separates ";" from numbers."""
    out = []
    with open(src, errors='replace') as f:
        for line in f:
            s = line.strip()
            if not s or s.startswith('*') or s.startswith('min:') or '<=' not in s:
                out.append(line if line.endswith('\n') else line + '\n')
                continue
            body = s.rstrip(';').strip()
            lhs, rhs = body.split('<=')
            terms = lhs.split()
            neg = []
            for tok in terms:
                if re.fullmatch(r'[+-]?\d+', tok):
                    v = -int(tok)
                    neg.append('%+d' % v)
                else:
                    neg.append(tok)
            out.append('%s >= %d ;\n' % (' '.join(neg), -int(rhs.strip())))
    with open(dst, 'w') as f:
        f.writelines(out)
    return None


# ---------------------------------------------------------------------------
# Solvers

class Solver:
    """One column of the table: a tavik configuration or a clasp mode."""

    def __init__(self, name, kind, options, unweighted_only=False):
        self.name = name
        self.kind = kind  # 'tavik' or 'clasp'
        self.options = options
        self.unweighted_only = unweighted_only

    def applies(self, inst):
        if self.unweighted_only and inst.weighted is not False:
            return False
        return True

    def label(self):
        if self.kind == 'clasp':
            return 'clasp %s' % ' '.join(self.options) if self.options else 'clasp'
        return 'tavik %s' % ' '.join(self.options) if self.options else 'tavik (default)'


def tavik_command(args, solver, inst, workdir):
    opts = list(solver.options)
    if inst.kind == 'opb' and not any(o.startswith('-formula=') for o in opts):
        opts.append('-formula=1')
    return [args.tavik] + opts + [inst.path], None, None


def clasp_command(args, solver, inst, workdir):
    base = [args.clasp_bin, '--quiet=1,0'] + list(solver.options)
    if inst.kind == 'opb':
        src = inst.path
        with open(src, errors='replace') as f:
            needs = any('<=' in line and not line.lstrip().startswith('*') for line in f)
        if needs:
            dst = os.path.join(workdir, inst.name + '.clasp.opb')
            convert_opb(src, dst)
            src = dst
        return base + [src], None, src
    dst = os.path.join(workdir, known_key(inst.name) + '.clasp.wcnf')
    why = convert_wcnf(inst.path, dst, all_soft=inst.kind == 'cnf')
    if why:
        return None, why, None
    return base + [dst], None, dst


def run_limited(cmd, limit, out_path):
    """Runs cmd with SIGTERM at the limit; returns (exit code, total seconds,
    [(seconds, cost) of every improving "o" line], whether SIGTERM was sent).
    Standard output goes to out_path, standard error next to it."""
    start = time.monotonic()
    o_lines = []
    with open(out_path, 'wb') as out, open(out_path + '.err', 'wb') as err:
        p = subprocess.Popen(cmd, stdout=subprocess.PIPE, stderr=err, stdin=subprocess.DEVNULL)
        state = {'term': False}

        def stop():
            try:
                p.send_signal(signal.SIGTERM)
                state['term'] = True
            except ProcessLookupError:
                pass

        def kill():
            try:
                p.kill()
            except ProcessLookupError:
                pass

        t1 = threading.Timer(limit, stop)
        t2 = threading.Timer(limit + 10, kill)
        t1.start()
        t2.start()
        try:
            for line in p.stdout:
                out.write(line)
                # Only improving "o" lines count: the answer printed at the
                # end may repeat the last cost.
                if line.startswith(b'o '):
                    try:
                        c = int(line.split()[1])
                    except (ValueError, IndexError):
                        continue
                    if not o_lines or c < o_lines[-1][1]:
                        o_lines.append((time.monotonic() - start, c))
            rc = p.wait()
        finally:
            t1.cancel()
            t2.cancel()
    return rc, time.monotonic() - start, o_lines, state['term']


def parse_status(path):
    status = None
    with open(path, 'rb') as f:
        for line in f:
            if line.startswith(b's '):
                status = line[2:].strip().decode(errors='replace')
    return status


def normalise_clasp_output(src, dst, rc):
    """clasp wraps its model over several "v" lines ending in 0; the checker
    wants one "v" line. Its exit codes differ too (11: interrupted with a
    model, 1: interrupted without one, 65: input error)."""
    vals = []
    lines = []
    with open(src, 'rb') as f:
        for line in f:
            if line.startswith(b'v '):
                vals.extend(line[2:].split())
            else:
                lines.append(line)
    if vals and vals[-1] == b'0':
        vals = vals[:-1]
    with open(dst, 'wb') as f:
        for line in lines:
            if line.startswith(b's '):
                f.write(line)
                if vals:
                    f.write(b'v ' + b' '.join(vals) + b'\n')
            elif line.startswith(b'o ') or line.startswith(b'c '):
                f.write(line)
    return {11: 40, 1: 40, 65: 50, 0: 40}.get(rc, rc)


def check(args, inst, out_path, rc, no_model=False):
    cmd = [args.check, '--exit-status', str(rc)]
    if inst.optimum is not None:
        cmd += ['--optimum', inst.optimum]
    if no_model:
        cmd.append('--no-model')
    if inst.kind == 'cnf':
        cmd += ['--format', 'wcnf']
    cmd += [inst.path, out_path]
    p = subprocess.run(cmd, stdout=subprocess.PIPE, stderr=subprocess.STDOUT)
    text = p.stdout.decode(errors='replace').strip().splitlines()
    return p.returncode, (text[-1] if text else '')


def solve_one(args, solver, inst, cache):
    """Runs one solver on one instance (or reuses the cached result)."""
    res_path = os.path.join(cache, known_key(inst.name) + '.json')
    if os.path.exists(res_path) and not args.fresh:
        with open(res_path) as f:
            return json.load(f)
    out_path = os.path.join(cache, known_key(inst.name) + '.out')
    res = {'instance': inst.name, 'solver': solver.label(), 'limit': args.limit}
    if solver.kind == 'tavik':
        cmd, why, _ = tavik_command(args, solver, inst, cache)
    else:
        cmd, why, _ = clasp_command(args, solver, inst, cache)
    if cmd is None:
        res.update(status='n/a', note=why, rc=None, cost=None, first=None, last=None, total=None, check='-')
    else:
        rc, total, o_lines, termed = run_limited(cmd, args.limit, out_path)
        status = parse_status(out_path)
        res.update(command=' '.join(shlex.quote(c) for c in cmd), rc=rc, total=round(total, 2),
                   interrupted=termed, status=status,
                   cost=o_lines[-1][1] if o_lines else None,
                   first=round(o_lines[0][0], 2) if o_lines else None,
                   last=round(o_lines[-1][0], 2) if o_lines else None)
        if solver.kind == 'tavik':
            ok, verdict = check(args, inst, out_path, rc)
            res['check'] = 'ok' if ok == 0 else 'FAIL'
            res['verdict'] = verdict
        else:
            norm = out_path + '.checked'
            mapped = normalise_clasp_output(out_path, norm, rc)
            if rc == 65:
                res['status'] = 'input error'
                res['check'] = '-'
            else:
                ok, verdict = check(args, inst, norm, mapped)
                res['verdict'] = verdict
                # An interrupted clasp prints a model that need not be the
                # one of its last "o" line; that is a note, not a fault.
                if ok == 0:
                    res['check'] = 'ok'
                elif termed and 'cost' in verdict:
                    res['check'] = 'note'
                else:
                    res['check'] = 'FAIL'
            if res.get('cost') is None:
                # usc may print its cost only in the statistics.
                with open(out_path, 'rb') as f:
                    for line in f:
                        m = re.match(rb'c Optimization\s*:\s*(-?\d+)', line)
                        if m:
                            res['cost'] = int(m.group(1))
    with open(res_path, 'w') as f:
        json.dump(res, f)
    return res


# ---------------------------------------------------------------------------
# Tables

def short_status(res):
    s = res.get('status')
    names = {'OPTIMUM FOUND': 'OPT', 'SATISFIABLE': 'SAT', 'UNSATISFIABLE': 'UNSAT', 'UNKNOWN': 'UNKNOWN'}
    if s in names:
        return '%s/%s' % (names[s], res.get('rc'))
    return s or 'none/%s' % res.get('rc')


def proved(res):
    return res.get('status') in ('OPTIMUM FOUND', 'UNSATISFIABLE')


def fmt(v, digits=2):
    if v is None:
        return '-'
    if isinstance(v, float):
        return '%.*f' % (digits, v)
    return str(v)


def scores(instances, solvers, results):
    """Score per (solver, instance); None where the instance has no score."""
    table = {}
    for inst in instances:
        if not inst.has_objective or inst.optimum == 'UNSAT':
            continue
        costs = [results[(s.name, inst.name)].get('cost') for s in solvers if (s.name, inst.name) in results]
        costs = [c for c in costs if c is not None]
        best = inst.best
        if costs:
            best = min(costs) if best is None else min(best, min(costs))
        if best is None:
            continue
        for s in solvers:
            r = results.get((s.name, inst.name))
            if r is None:
                continue
            c = r.get('cost')
            table[(s.name, inst.name)] = 0.0 if c is None else (1.0 + best) / (1.0 + c)
    return table


def write_tables(args, instances, solvers, results, out):
    sc = scores(instances, solvers, results)
    w = out.write
    w('Limit %g s per run (SIGTERM), %d parallel runs; instances from %s.\n\n' %
      (args.limit, args.jobs, shown_path(args.instances)))
    peer = next((s for s in solvers if s.kind == 'clasp'), None)
    w('| solver | runs | answers | ended before the limit | proved | wrong (checker) | avg score '
      '| avg time to proof (s) | cost vs %s: better/equal/worse |\n' % (peer.label() if peer else 'peer'))
    w('|---|---|---|---|---|---|---|---|---|\n')
    for s in solvers:
        rs = [results[(s.name, i.name)] for i in instances if (s.name, i.name) in results]
        answers = sum(1 for r in rs if r.get('cost') is not None or r.get('status') == 'UNSATISFIABLE'
                      or r.get('status') == 'OPTIMUM FOUND')
        pr = [r for r in rs if proved(r) and r.get('check') == 'ok']
        wrong = sum(1 for r in rs if r.get('check') == 'FAIL')
        svals = [sc[(s.name, i.name)] for i in instances if (s.name, i.name) in sc]
        avg = sum(svals) / len(svals) if svals else None
        tp = sum(r['total'] for r in pr) / len(pr) if pr else None
        ended = sum(1 for r in rs if r.get('rc') is not None and not r.get('interrupted'))
        vs = '-'
        if peer is not None and s is not peer:
            b = e = wo = 0
            for i in instances:
                r, q = results.get((s.name, i.name)), results.get((peer.name, i.name))
                if r is None or q is None or not i.has_objective:
                    continue
                c, d = r.get('cost'), q.get('cost')
                if c is None and d is None:
                    continue
                if d is None or (c is not None and c < d):
                    b += 1
                elif c is None or c > d:
                    wo += 1
                else:
                    e += 1
            vs = '%d/%d/%d' % (b, e, wo)
        w('| %s | %d | %d | %d | %d | %d | %s (%d) | %s | %s |\n' %
          (s.label(), len(rs), answers, ended, len(pr), wrong, fmt(avg, 3), len(svals), fmt(tp), vs))
    w('\n"avg score" is over the instances with a score (their number in brackets); "proved" counts\n'
      'optimum and unsatisfiability claims that passed the checker, and the time to proof is averaged\n'
      'over those; the last column compares final costs on the instances with an objective where at\n'
      'least one of the two has a cost.\n')
    for s in solvers:
        w('\n### %s\n\n' % s.label())
        w('| instance | known | status/exit | cost | first o (s) | last o (s) | total (s) | score | check |\n')
        w('|---|---|---|---|---|---|---|---|---|\n')
        for inst in instances:
            r = results.get((s.name, inst.name))
            if r is None:
                continue
            chk = r.get('check', '-')
            if chk in ('FAIL', 'note'):
                chk += ': ' + r.get('verdict', '').replace('|', '/')[:120]
            if r.get('note'):
                chk += ' (' + r['note'] + ')'
            w('| %s | %s | %s | %s | %s | %s | %s | %s | %s |\n' %
              (inst.name, inst.known or '-', short_status(r), fmt(r.get('cost')), fmt(r.get('first')),
               fmt(r.get('last')), fmt(r.get('total')), fmt(sc.get((s.name, inst.name)), 3), chk))
    fails = [(s, inst) for s in solvers for inst in instances
             if results.get((s.name, inst.name), {}).get('check') == 'FAIL']
    if fails:
        w('\n### Checker failures\n\n')
        for s, inst in fails:
            r = results[(s.name, inst.name)]
            w('- %s on %s: %s\n  `%s`\n' % (s.label(), inst.name, r.get('verdict', ''), r.get('command', '')))


def main():
    ap = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    ap.add_argument('--limit', type=float, default=60, help='seconds per run, enforced by SIGTERM (default 60)')
    ap.add_argument('--jobs', type=int, default=4, help='parallel runs (default 4)')
    ap.add_argument('--config', action='append', default=[],
                    help='a tavik configuration, "NAME=OPTIONS" or just OPTIONS ("" for the default); repeatable')
    ap.add_argument('--unweighted-config', action='append', default=[],
                    help='as --config, run on unweighted instances only (for -algorithm=2)')
    ap.add_argument('--clasp', action='append', default=[],
                    help='a clasp mode: bb or usc, or NAME=OPTIONS; repeatable; "none" for no peer')
    ap.add_argument('--kinds', default='wcnf,opb,cnf', help='instance folders (default wcnf,opb,cnf)')
    ap.add_argument('--filter', default='', help='regular expression on instance file names')
    ap.add_argument('--instances', default=INSTANCES,
                    help='instance folder (default $TAVIK_INSTANCES_DIR, else ../shared/instances beside the checkout)')
    ap.add_argument('--build', default=os.path.join(REPO, 'build'), help='build directory (default build/)')
    ap.add_argument('--tavik', help='tavik binary (default BUILD/tavik)')
    ap.add_argument('--check', help='checker (default BUILD/tests/tools/tavik_check)')
    ap.add_argument('--clasp-binary', dest='clasp_bin', default='clasp')
    ap.add_argument('--cache', help='result folder (default BUILD/bench-runner-results)')
    ap.add_argument('--fresh', action='store_true', help='run again even where a result is cached')
    ap.add_argument('--out', help='write the tables to this file too')
    # Solver options begin with "-", which argparse would take for options
    # of its own: glue each value to its flag.
    argv, raw = [], sys.argv[1:]
    i = 0
    while i < len(raw):
        if raw[i] in ('--config', '--unweighted-config', '--clasp') and i + 1 < len(raw):
            argv.append(raw[i] + '=' + raw[i + 1])
            i += 2
        else:
            argv.append(raw[i])
            i += 1
    args = ap.parse_args(argv)
    args.tavik = os.path.abspath(args.tavik or os.path.join(args.build, 'tavik'))
    args.check = os.path.abspath(args.check or os.path.join(args.build, 'tests', 'tools', 'tavik_check'))
    args.cache = os.path.abspath(args.cache or os.path.join(args.build, 'bench-runner-results'))

    solvers = []

    def add_tavik(spec, unweighted):
        name, _, opts = spec.partition('=') if re.match(r'^[A-Za-z0-9_.]+=', spec) else ('', '', spec)
        opts = shlex.split(opts)
        name = name or ('tavik' + ''.join(opts).replace('=', '').replace('-', '_') if opts else 'tavik_default')
        solvers.append(Solver(name, 'tavik', opts, unweighted))

    for spec in args.config:
        add_tavik(spec, False)
    for spec in args.unweighted_config:
        add_tavik(spec, True)
    for spec in args.clasp:
        if spec == 'none':
            continue
        if spec in ('bb', 'usc'):
            name, opts = 'clasp_' + spec, ['--opt-strategy=' + spec]
        else:
            name, _, o = spec.partition('=')
            opts = shlex.split(o)
        solvers.append(Solver(name, 'clasp', opts))
    if not solvers:
        ap.error('nothing to run: give --config and/or --clasp')
    if any(s.kind == 'tavik' for s in solvers) and not os.access(args.tavik, os.X_OK):
        ap.error('no tavik at %s (use --build or --tavik)' % args.tavik)
    if not os.access(args.check, os.X_OK):
        ap.error('no checker at %s (build the target tavik_check)' % args.check)

    instances = load_instances(args.instances, args.kinds.split(','), args.filter)
    tasks = []
    for s in solvers:
        cache = os.path.join(args.cache, '%s-L%g' % (s.name, args.limit))
        os.makedirs(cache, exist_ok=True)
        for inst in instances:
            if s.applies(inst):
                tasks.append((s, inst, cache))

    results = {}
    done = 0
    with concurrent.futures.ThreadPoolExecutor(max_workers=args.jobs) as pool:
        futs = {pool.submit(solve_one, args, s, inst, cache): (s, inst) for s, inst, cache in tasks}
        for fut in concurrent.futures.as_completed(futs):
            s, inst = futs[fut]
            r = fut.result()
            results[(s.name, inst.name)] = r
            done += 1
            print('[%d/%d] %s %s: %s cost %s %s' % (done, len(tasks), s.name, inst.name, short_status(r),
                                                     fmt(r.get('cost')), r.get('check')), file=sys.stderr, flush=True)

    write_tables(args, instances, solvers, results, sys.stdout)
    if args.out:
        with open(args.out, 'w') as f:
            write_tables(args, instances, solvers, results, f)
    return 1 if any(r.get('check') == 'FAIL' for r in results.values()) else 0


if __name__ == '__main__':
    sys.exit(main())
