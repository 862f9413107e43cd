-- The assertion becomes impossible at the third instant.
node lnc (a: bool) returns (ok: bool);
var x, y: bool;
let
  x = false -> true;
  y = false -> pre x;
  assert not y;
  ok = true;
tel
