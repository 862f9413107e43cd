-- The same counter, reset at 6 by the environment's promise.
node c3r (tick, reset: bool) returns (ok: bool);
var b0, b1, b2: bool;
let
  assert (b1 and b2) => reset;
  b0 = false -> if pre reset then false else if tick then not pre b0 else pre b0;
  b1 = false -> if pre reset then false else if tick and pre b0 then not pre b1 else pre b1;
  b2 = false -> if pre reset then false else if tick and pre b0 and pre b1 then not pre b2 else pre b2;
  ok = not (b0 and b1 and b2);
tel
