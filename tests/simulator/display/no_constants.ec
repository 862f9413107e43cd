type level;
node alarm (l : level) returns (same : bool);
let
  same = l = l;
tel
