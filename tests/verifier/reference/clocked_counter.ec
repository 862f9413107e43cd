-- A toggle on clock c; the property reads it through current.
node ctog (c, a: bool) returns (ok: bool);
var (t: bool) when c; ct: bool;
let
  t = (false when c) -> not pre t;
  ct = current(t);
  ok = true -> (c or ct = pre ct);
tel
