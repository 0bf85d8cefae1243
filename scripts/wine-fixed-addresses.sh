# Sourced first by a script that runs programs under wine: runs that script again without address
# space randomisation. Wine maps its shared user data at a fixed address when a program starts;
# with randomisation something placed at random can sit there now and then, and the program ends
# before it has begun ("failed to map the shared user data").
if [ "${VINDREL_FIXED_ADDRESSES:-0}" != 1 ]; then
  export VINDREL_FIXED_ADDRESSES=1
  exec setarch "$(uname -m)" -R bash "$0" "$@"
fi
