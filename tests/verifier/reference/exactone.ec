-- One-hot inputs keep a one-hot memory one-hot.
node oh (a, b, c: bool) returns (ok: bool);
var x, y, z: bool;
let
  assert &(a, b, c);
  x = true -> pre a;
  y = false -> pre b;
  z = false -> pre c;
  ok = &(x, y, z) and #(x, y) and nor(x and z);
tel
