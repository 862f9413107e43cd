-- A 3-bit counter that counts the instants where tick holds reaches 7.
node c3 (tick: bool) returns (ok: bool);
var b0, b1, b2: bool;
let
  b0 = false -> if tick then not pre b0 else pre b0;
  b1 = false -> if tick and pre b0 then not pre b1 else pre b1;
  b2 = false -> if tick and pre b0 and pre b1 then not pre b2 else pre b2;
  ok = not (b0 and b1 and b2);
tel
