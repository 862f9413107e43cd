-- Two 12-stage shift registers whose last taps differ once: the forward
-- frontiers pass 1000 nodes from the tenth step on.
node shift (d: bool) returns (ok: bool);
var a0, a1, a2, a3, a4, a5, a6, a7, a8, a9, a10, a11, b0, b1, b2, b3, b4, b5, b6, b7, b8, b9, b10, b11: bool;
let
  a0 = false -> pre d;
  b0 = true -> pre d;
  a1 = false -> pre a0;
  b1 = false -> pre b0;
  a2 = false -> pre a1;
  b2 = false -> pre b1;
  a3 = false -> pre a2;
  b3 = false -> pre b2;
  a4 = false -> pre a3;
  b4 = false -> pre b3;
  a5 = false -> pre a4;
  b5 = false -> pre b4;
  a6 = false -> pre a5;
  b6 = false -> pre b5;
  a7 = false -> pre a6;
  b7 = false -> pre b6;
  a8 = false -> pre a7;
  b8 = false -> pre b7;
  a9 = false -> pre a8;
  b9 = false -> pre b8;
  a10 = false -> pre a9;
  b10 = false -> pre b9;
  a11 = false -> pre a10;
  b11 = false -> pre b10;
  ok = a11 = b11;
tel
