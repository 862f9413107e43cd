-- The same two clients, but the second grant ignores the token: both grants
-- can be given at the same instant, and the verifier finds it.
node mutex_broken (r1, r2: bool) returns (ok: bool);
var g1, g2, tok: bool;
let
  tok = false -> not pre tok;
  g1 = false -> pre (r1 and not tok);
  g2 = false -> pre r2;
  ok = not (g1 and g2);
tel
