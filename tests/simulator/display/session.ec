type speed = (slow, fast);
node counter (reset : bool; inc : int; mode : speed; gain : real)
  returns (n : int; big : bool; rate : real; m : speed);
let
  n = if reset then 0 else (0 -> pre n) + inc;
  big = n > 10;
  rate = gain * real n;
  m = mode;
tel
