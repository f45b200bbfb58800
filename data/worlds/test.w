// A tiny world for tests: ground, one box, one light and the home marker.

world_general_properties
farz 1000
global_ambient_light 6055024
sky_light_use 1
sky_light_direction 45 35

mesh models\yard\ground.x
name test_ground
xpos 0
ypos 0
zpos 0
flags 13
terrain_mesh

mesh models\box.x
name test_box
xpos 0
ypos 0.5
zpos 6
flags 5

light
name test_light
xpos 2
ypos 3
zpos 4
range 10
power 1
diffuse 1 1 1

mesh prefabs\special\marker.x
name home
xpos 0
ypos 1.8
zpos 0
rotation_angles 5 0 0
flags 129
invisible_in_game 1

// Actions and paths: "level_start" greets the world, and a crate rides the
// short open path of worlds\test.bzr once.

mesh prefabs\special\marker.x
name level_start
xpos 0
ypos 1.8
zpos -2
flags 129
invisible_in_game 1
action_general_opt 1 0
action_console_print The test world is ready.

mesh models\yard\crate.x
name test_crate
xpos -3
ypos 0.5
zpos 3
flags 1
bezier_moving_____start_node_name test_path_start
bezier_moving_____params0 1 1 0.5 0 1 0 1
