-- Two clients share a resource. A token alternates between them, and a grant,
-- given one instant after the request, goes to the holder of the token only:
-- the two grants are never given at the same instant.
node mutex (r1, r2: bool) returns (ok: bool);
var g1, g2, tok: bool;
let
  tok = false -> not pre tok;
  g1 = false -> pre (r1 and not tok);
  g2 = false -> pre (r2 and tok);
  ok = not (g1 and g2);
tel
