node demo
  (reset: bool)
returns
  (ok: bool);
var
  count: int;
let
  count = 0 -> if reset then 0 else (pre(count) + 1);
  ok = count >= 0;
tel
