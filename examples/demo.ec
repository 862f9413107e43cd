-- Counts the instants since the last reset. The first output, the property,
-- says that a reset is always remembered by the flag seen.
node demo
  (reset : bool)
returns
  (ok : bool; count : int);
var
  seen : bool;
let
  ok = reset => seen;
  count = 0 -> if reset then 0 else pre(count) + 1;
  seen = reset or (false -> pre(seen));
tel
