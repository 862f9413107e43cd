-- A 4-stage shift register: the output repeats the input four instants later.
node sh (a: bool) returns (ok: bool);
var s1, s2, s3, s4: bool;
let
  s1 = false -> pre a;
  s2 = false -> pre s1;
  s3 = false -> pre s2;
  s4 = false -> pre s3;
  ok = true -> (s4 = pre s3);
tel
