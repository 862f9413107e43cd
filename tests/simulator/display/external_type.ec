type level;
const low, high : level;
node alarm (l : level; on : bool) returns (hot : bool; last : level);
let
  hot = on and l = high;
  last = l;
tel
